#pragma once

#include <QString>

#include <ostream>

#include "tests/support/printers.h"
