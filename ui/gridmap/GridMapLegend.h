#pragma once
#include <QWidget>

#include "ui/gridmap/GridMapColourScale.h"

namespace velkar::ui {

// The key of the grid map: the colour ramp with the counts it stands for,
// the colour of an empty cell, and the marks for cubes, the searched cell and
// the clip area's corners.
class GridMapLegend : public QWidget {
    Q_OBJECT
public:
    explicit GridMapLegend(QWidget* parent = nullptr);
    void setScale(const GridMapColourScale& scale);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GridMapColourScale scale_;
};

} // namespace velkar::ui
