#include "tests/support/qt/WaitUntil.h"

#include <QTest>

namespace tovra::test {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    return QTest::qWaitFor(condition, static_cast<int>(deadline.count()));
}

}  // namespace tovra::test
