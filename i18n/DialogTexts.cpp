/*
 * Hands the dialog service two lookup functions, one for button captions and one for standard
 * texts, each reading the built-in strings when called, so a box built after a language change
 * shows the new language.
 */
#include "i18n/DialogTexts.h"

#include "i18n/BuiltinStrings.h"
#include "platform/widgets/Dialogs.h"

namespace sono::i18n {

void useBuiltinStringsForDialogs() {
  dialogs::setButtonTextProvider([](dialogs::Button b) -> QString {
    switch (b) {
      case dialogs::Ok:
        return builtinString(SMsgDlgOK);
      case dialogs::Cancel:
        return builtinString(SMsgDlgCancel);
      case dialogs::Yes:
        return builtinString(SMsgDlgYes);
      case dialogs::No:
        return builtinString(SMsgDlgNo);
      case dialogs::Abort:
        return builtinString(SMsgDlgAbort);
      case dialogs::Retry:
        return builtinString(SMsgDlgRetry);
      case dialogs::Ignore:
        return builtinString(SMsgDlgIgnore);
      // Buttons without a built-in text get an empty caption.
      default:
        return {};
    }
  });
  dialogs::setStandardTextProvider([](dialogs::StandardText t) -> QString {
    switch (t) {
      case dialogs::StandardText::DeleteRecordQuestion:
        return builtinString(SDeleteRecordQuestion);
      case dialogs::StandardText::ConfirmCaption:
        return builtinString(SMsgDlgConfirm);
    }
    // A standard text not listed above yields an empty string.
    return {};
  });
}

}  // namespace sono::i18n
