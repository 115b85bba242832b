// The reaction to a change of the link-mode setting.
#pragma once
#include "vxfrpcs/vxfrpcs.h"
