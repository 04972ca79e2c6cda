#include "ui/Notice.h"

void ShowNotice(const std::string& text, alert_type type)
{
    // Without an invoker nobody hears the answer: the alert only informs.
    (new BAlert("", text.c_str(), "Ok", nullptr, nullptr, B_WIDTH_AS_USUAL, type))->Go(nullptr);
}
