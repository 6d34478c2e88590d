// expression.h: dBASE expressions over a table's records (public face of the
// engine's expression module; see expr/expression.h for the contract).
#pragma once

#include "../../expr/expression.h"
