/* Linked into every driver module by seqdeck_driver(): the signature the
 * host reads from the file before it loads the module. */
#include "drivers/abi/qtdr_driver.h"

QTDR_DRIVER_SIGNATURE();
