#pragma once
// Paths of the recorded sysfs trees under tests/fixtures/machines.
#include "support/TestSupport.h"

#include <QString>

namespace testsupport {

// A file or folder under tests/fixtures, named in ASCII.
inline QString fixture(const char* name) { return fixturePath(QString::fromLatin1(name)); }

// "laptop": BAT0 + AC, hybrid Intel CPU (coretemp), NVMe drive, ThinkPad fan, Intel GPU.
// "desktop": AMD CPU (k10temp), amdgpu card, board sensor chip, two SATA drives (drivetemp).
// "bare": a virtual machine without any of these.
inline QString machineSys(const char* machine)
{
    return fixturePath(QStringLiteral("machines/%1/sys").arg(QLatin1String(machine)));
}

} // namespace testsupport
