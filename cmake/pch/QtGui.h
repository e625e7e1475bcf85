// Headers most translation units parse, compiled once per level of Qt a target uses and shared
// by every library and program of that level (TOVRA_PCH).
#pragma once

#include "QtCore.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
