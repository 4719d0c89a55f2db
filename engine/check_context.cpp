/*
 * Puts the error counter and the current step's text into the observer's captions, repainting
 * after each step so progress shows during the run.
 */
#include "engine/check_context.h"

#include "engine/messages.h"

namespace qw {

void CheckContext::ShowErrorCount() {
  observer.SetCaption(Caption::LErrors, msg::kErrorCountLead + std::to_string(error_count));
}

void CheckContext::ShowStep(const std::string& text) {
  observer.SetCaption(Caption::Label13, text);
  observer.Repaint();
}

}  // namespace qw
