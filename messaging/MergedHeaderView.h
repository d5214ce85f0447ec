#pragma once

#include <QHeaderView>

// A horizontal header whose one title spans several neighbouring columns (the number's three
// parts under "전화 번호").
class MergedHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit MergedHeaderView(QWidget* parent = nullptr);

    // Sections first..last show the title of first as one cell.
    void setSpan(int first, int last);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int m_first = -1;
    int m_last = -1;
};
