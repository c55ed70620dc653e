#include "framework/core/JAppIdentity.h"

bool AllowRestoreInitialProps = true;
