#pragma once
// The lookup in the court's expense table lives beside the one in its chart of accounts.
#include "screens/pesconta.h"
