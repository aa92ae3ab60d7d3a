#pragma once

// Everything of the framework's math in one include.

#include "moravel/math/mv_angles.h"
#include "moravel/math/mv_casts.h"
#include "moravel/math/mv_interpolation.h"
#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_quaternion.h"
#include "moravel/math/mv_vector.h"
