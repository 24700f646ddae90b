#include "drivetemp.h"

int drivetemp_version(void) { return 1; }
