// A driver's own settings requester: the configuration requester's
// configure button opens it from the records the loaded driver hands out,
// and the driver's error messages stack on top of it.
#pragma once

#include "drivers/abi/qtdr_driver.h"

namespace app {

// The configure button: the driver prepares its radios, then its requester
// opens at the driver's place with its gadgets, title and decoration and no
// reply gadgets. A driver without a title (the null driver) opens nothing.
void OpenReconfigureReq();

// CM_DRIVER_ERR: the driver's message over the open requesters, under the
// host's one title record (already given the record's title text).
void OpenDriverError(const ErrorType* error, TextType* title);

}  // namespace app
