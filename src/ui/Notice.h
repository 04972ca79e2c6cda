#pragma once

#include "kit/interface/Alert.h"

#include <string>

// Tells the user something in an alert with one button, "Ok", and returns
// at once: the caller's thread goes on handling its messages while the
// alert is up, and the alert frees itself when it is answered.
void ShowNotice(const std::string& text, alert_type type = B_WARNING_ALERT);
