#pragma once

#include <QWidget>

// The borderless start-up picture: "pic/splash.jpg" beside the program, else our own.
class TFrmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmSplash(QWidget* parent = nullptr);
    bool usesFilePicture() const { return m_fromFile; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    bool m_fromFile = false;
};
