// Reaches up into the application.
#pragma once

#include "app/dialogs.h"
