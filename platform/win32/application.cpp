/*
 * Defines the one application object that the header declares for everyone.
 */
#include "platform/win32/application.h"

TApplication Application;
