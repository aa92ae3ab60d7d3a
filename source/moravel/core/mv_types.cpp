#include "moravel/core/mv_types.h"
