#include "sim/VirtualUnit.h"
