#pragma once
#include <QPointF>
#include <QtGlobal>

class QPainter;

namespace tovra {

// A disc behind an icon: a soft white vertical gradient, a brighter rim and a small shadow.
namespace MachinedCircle {

constexpr qreal fillTopOpacity = 0.11;
constexpr qreal fillBottomOpacity = 0.03;
constexpr qreal rimTopOpacity = 0.24;
constexpr qreal rimBottomOpacity = 0.05;
constexpr qreal rimWidth = 1;
constexpr qreal shadowOpacity = 0.25;
constexpr qreal shadowRadius = 2;
constexpr qreal shadowOffsetY = 1;

// Draws the disc of diameter `size` centred on `centre`; the icon is drawn on top by the caller.
void paint(QPainter& painter, QPointF centre, qreal size);

}  // namespace MachinedCircle
}  // namespace tovra
