// Headers most translation units parse, compiled once per level of Qt a target uses and shared
// by every library and program of that level (TOVRA_PCH).
#pragma once

#include "Std.h"

#include <QtCore/QDateTime>
#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
