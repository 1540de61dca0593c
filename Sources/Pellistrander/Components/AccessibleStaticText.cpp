#include "AccessibleStaticText.h"
