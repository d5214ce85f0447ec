#pragma once

#include <QColor>
#include <QLabel>

// A link label: a click opens its URL (or, when that is blank, its own text) with the desktop.
// While the mouse is over it the text takes the active colour.
class TmUrlLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url WRITE setUrl)
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(QColor activeColor READ activeColor WRITE setActiveColor)
public:
    explicit TmUrlLabel(QWidget* parent = nullptr);

    QString url() const { return m_url; }
    // Also becomes the caption while the caption is still the label's name.
    void setUrl(const QString& url);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QColor activeColor() const { return m_activeColor; }
    void setActiveColor(const QColor& color);
    bool isHot() const { return m_hot; }

    // What a click opens: the trimmed URL, else the trimmed caption; empty opens nothing.
    QString target() const;
    // Opens the target; false when there is none or the desktop refused it.
    bool openTarget();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showColor(const QColor& color);

    QString m_url;
    QColor m_color = Qt::blue;
    QColor m_activeColor = Qt::red;
    bool m_hot = false;
};
