/*
 * Routes every modal box through ask(). While a ScopedResponder is installed, each request is
 * recorded and answered by its function, or by a default answer when it has none. Otherwise
 * showReal() builds the Qt dialog for the request's kind and maps what was pressed back to our
 * Button values. Button and standard texts come from the installed providers, and the fixed
 * English texts here are used when a provider is missing or returns empty. Responders nest: each
 * one saves the one before it and restores it when destroyed, so they must be destroyed in reverse
 * order of creation.
 */
#include "platform/widgets/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "platform/widgets/IconPicker.h"
#include "platform/widgets/SilentAbort.h"

namespace sono::dialogs {
namespace {

// The innermost installed responder. Each one points to the one it replaced, so the list unwinds
// as they are destroyed.
ScopedResponder* g_responder = nullptr;  // UI thread only
ButtonTextProvider g_buttonText;
StandardTextProvider g_standardText;

struct ButtonMap {
  Button ours;
  QMessageBox::StandardButton qt;
  const char* fallback;
};
// The order of this table is the order buttons are added to a box. It also decides the default
// answer in ask(): Ok|Cancel gives Ok, and Yes|No|Cancel gives Yes.
constexpr ButtonMap kButtons[] = {
    {Yes, QMessageBox::Yes, "&Yes"},
    {No, QMessageBox::No, "&No"},
    {Ok, QMessageBox::Ok, "OK"},
    {Cancel, QMessageBox::Cancel, "Cancel"},
    {Abort, QMessageBox::Abort, "&Abort"},
    {Retry, QMessageBox::Retry, "&Retry"},
    {Ignore, QMessageBox::Ignore, "&Ignore"},
};

QMessageBox::Icon iconOf(Kind k) {
  switch (k) {
    case Kind::Information:
      return QMessageBox::Information;
    case Kind::Warning:
      return QMessageBox::Warning;
    case Kind::Error:
      return QMessageBox::Critical;
    case Kind::Confirmation:
      return QMessageBox::Question;
    default:
      return QMessageBox::NoIcon;
  }
}

Answer showReal(const Request& r, QWidget* parent) {
  // Used by the input, file and message boxes. The icon picker keeps its own title unless a
  // caption is given.
  const QString title = r.caption.isEmpty() ? QApplication::applicationDisplayName() : r.caption;
  Answer a;
  switch (r.kind) {
    case Kind::Input: {
      QInputDialog dialog(parent);
      dialog.setWindowTitle(title);
      dialog.setLabelText(r.text);
      dialog.setTextValue(r.value);
      // Its buttons speak the current language, like the message boxes'.
      dialog.setOkButtonText(buttonText(Ok));
      dialog.setCancelButtonText(buttonText(Cancel));
      const bool ok = dialog.exec() == QDialog::Accepted;
      if (ok) a.value = dialog.textValue();
      a.button = ok ? Ok : Cancel;
      return a;
    }
    case Kind::OpenFile:
      a.value = QFileDialog::getOpenFileName(parent, title, r.value, r.filter);
      // The file dialog returns an empty name when closed without a choice, so an empty name
      // counts as Cancel.
      a.button = a.value.isEmpty() ? Cancel : Ok;
      return a;
    case Kind::IconChoice: {
      widgets::TIconPicker picker(r.value, r.index, parent);
      if (!r.caption.isEmpty()) picker.setWindowTitle(r.caption);
      // Accepting with no icon selected also counts as Cancel. On cancel the initial file is
      // returned and the index is -1.
      const bool ok = picker.exec() == QDialog::Accepted && picker.index() >= 0;
      a.button = ok ? Ok : Cancel;
      a.value = ok ? picker.file() : r.value;
      a.index = ok ? picker.index() : -1;
      return a;
    }
    default:
      break;
  }
  QMessageBox box(iconOf(r.kind), title, r.text, QMessageBox::NoButton, parent);
  for (const auto& b : kButtons) {
    if (!(r.buttons & b.ours)) continue;
    QPushButton* button = box.addButton(b.qt);
    // Replaces Qt's standard text with our text, so the box follows the current language.
    button->setText(buttonText(b.ours));
    if (r.defaultButton == b.ours) box.setDefaultButton(button);
  }
  // For buttons added as standard buttons, exec() returns that StandardButton value, which the
  // loop below maps back.
  const int pressed = box.exec();
  for (const auto& b : kButtons) {
    if (pressed == b.qt) a.button = b.ours;
  }
  // Nothing matched, for example the box was closed by its title bar. The answer is Cancel if
  // offered, else No, else Ok: Yes|No gives No.
  if (a.button == NoButton) a.button = (r.buttons & Cancel) ? Cancel : (r.buttons & No) ? No : Ok;
  return a;
}

}  // namespace

void setButtonTextProvider(ButtonTextProvider provider) { g_buttonText = std::move(provider); }

// An empty provider answer falls back to the table. A button missing from the table gives empty
// text.
QString buttonText(Button b) {
  if (g_buttonText) {
    QString t = g_buttonText(b);
    if (!t.isEmpty()) return t;
  }
  for (const auto& m : kButtons) {
    if (m.ours == b) return QString::fromLatin1(m.fallback);
  }
  return {};
}

void setStandardTextProvider(StandardTextProvider provider) { g_standardText = std::move(provider); }

QString standardText(StandardText t) {
  if (g_standardText) {
    QString s = g_standardText(t);
    if (!s.isEmpty()) return s;
  }
  switch (t) {
    case StandardText::DeleteRecordQuestion:
      return QStringLiteral("Delete record?");
    case StandardText::ConfirmCaption:
      return QStringLiteral("Confirm");
  }
  return {};
}

Answer ask(const Request& request, QWidget* parent) {
  if (g_responder) {
    // The request is recorded before answering, whether or not a function is installed.
    g_responder->asked_.append(request);
    if (g_responder->responder_) return g_responder->responder_(request);
    // No answer given: the first button offered, the initial value kept.
    Answer a;
    for (const auto& b : kButtons) {
      if (request.buttons & b.ours) {
        a.button = b.ours;
        break;
      }
    }
    a.value = request.value;
    a.index = request.index;
    return a;
  }
  // With no parent given, the active window is used, which may be none.
  if (!parent) parent = QApplication::activeWindow();
  return showReal(request, parent);
}

// Kind::Message has no icon of its own, so iconOf() gives NoIcon.
void showMessage(const QString& text) { ask({Kind::Message, {}, text, Ok, {}, {}}); }

int messageDlg(const QString& text, Kind kind, Buttons buttons) {
  return ask({kind, {}, text, buttons, {}, {}}).button;
}

// `value` is left untouched unless Ok is answered.
bool inputQuery(const QString& caption, const QString& prompt, QString& value) {
  Answer a = ask({Kind::Input, caption, prompt, Ok | Cancel, value, {}});
  if (a.button != Ok) return false;
  value = a.value;
  return true;
}

QString openFileName(const QString& caption, const QString& filter, const QString& initial) {
  Answer a = ask({Kind::OpenFile, caption, {}, Ok | Cancel, initial, filter});
  return a.button == Ok ? a.value : QString();
}

bool chooseIcon(QString& file, int& index, QWidget* parent) {
  Request r;
  r.kind = Kind::IconChoice;
  r.buttons = Ok | Cancel;
  r.value = file;
  r.index = index;
  const Answer a = ask(r, parent);
  if (a.button != Ok || a.index < 0) return false;
  file = a.value;
  index = a.index;
  return true;
}

void showException(const std::exception& e, QWidget* parent) {
  // The dynamic_cast also matches types derived from EAbort, so those show nothing too.
  if (dynamic_cast<const EAbort*>(&e)) return;
  Request r;
  r.kind = Kind::Error;
  r.text = QString::fromUtf8(e.what());
  ask(r, parent);
}

ScopedResponder::ScopedResponder(Responder responder) : responder_(std::move(responder)), previous_(g_responder) {
  g_responder = this;
}

ScopedResponder::~ScopedResponder() { g_responder = previous_; }

QStringList ScopedResponder::texts() const {
  QStringList out;
  for (const auto& r : asked_) out << r.text;
  return out;
}

}  // namespace sono::dialogs
