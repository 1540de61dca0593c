#include "CancellationToken.h"
