#pragma once
// The dialogs that record the messages instead of showing them, for checking the layer's error reports.
// Questions are answered Yes.

#include "core/dialogs.h"

kv::core::CollectingDialogs& recorder(); // installed by main for every test
