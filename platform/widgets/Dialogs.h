#pragma once
// The one way the system shows a modal box (message, question, input, file
// choice, icon choice). Every box goes through ask(); a test installs a responder that
// answers in place of the operator and records what was asked, so windows
// can be driven headless. Without a responder the real Qt dialog is shown.

#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

class QWidget;

namespace sono::dialogs {

enum class Kind { Message, Information, Warning, Error, Confirmation, Input, OpenFile, IconChoice };

enum Button : int {
  NoButton = 0,
  Ok = 0x01,
  Cancel = 0x02,
  Yes = 0x04,
  No = 0x08,
  Abort = 0x10,
  Retry = 0x20,
  Ignore = 0x40,
};
using Buttons = int;

struct Request {
  Kind kind = Kind::Message;
  QString caption;  // window title; empty = the application's title
  QString text;     // message or prompt
  Buttons buttons = Ok;
  QString value;   // Input: the initial text; OpenFile, IconChoice: the initial file
  QString filter;  // OpenFile: name filter
  int index = -1;  // IconChoice: the icon shown chosen at first
  Button defaultButton = NoButton;  // the button Enter presses; none: the toolkit's choice
};

struct Answer {
  int button = NoButton;  // the button pressed; Cancel/NoButton when closed
  QString value;          // Input: the text; OpenFile, IconChoice: the chosen file
  int index = -1;         // IconChoice: the chosen icon, -1 when cancelled
};

using Responder = std::function<Answer(const Request&)>;

// Texts of the standard dialog buttons; the language layer installs a
// provider so the buttons follow the current language.
using ButtonTextProvider = std::function<QString(Button)>;
void setButtonTextProvider(ButtonTextProvider provider);
QString buttonText(Button b);

// The toolkit's own questions (the data grid's "Delete record?") and their
// title; like the button texts, a provider of the language layer gives them
// in the current language.
enum class StandardText { DeleteRecordQuestion, ConfirmCaption };
using StandardTextProvider = std::function<QString(StandardText)>;
void setStandardTextProvider(StandardTextProvider provider);
QString standardText(StandardText t);

Answer ask(const Request& request, QWidget* parent = nullptr);

// ShowMessage: a plain box with OK.
void showMessage(const QString& text);
// MessageDlg: returns the button pressed.
int messageDlg(const QString& text, Kind kind, Buttons buttons);
// InputQuery: true and the new text in `value` when confirmed.
bool inputQuery(const QString& caption, const QString& prompt, QString& value);
// An open-file choice; empty when cancelled.
QString openFileName(const QString& caption, const QString& filter, const QString& initial = {});
// An icon of an icon library, program or icon file: `file` and `index` are
// where the choice starts and, when the operator confirms, what was chosen.
// False, with both unchanged, when cancelled.
bool chooseIcon(QString& file, int& index, QWidget* parent = nullptr);
// The default error report: a box with the error's own text. The silent
// abort shows nothing.
void showException(const std::exception& e, QWidget* parent = nullptr);

// Installs a responder for its lifetime (tests). Answers come from the
// function; every request is recorded in order.
class ScopedResponder {
 public:
  explicit ScopedResponder(Responder responder = {});
  ~ScopedResponder();
  ScopedResponder(const ScopedResponder&) = delete;
  ScopedResponder& operator=(const ScopedResponder&) = delete;

  const QList<Request>& asked() const { return asked_; }
  QStringList texts() const;
  void clear() { asked_.clear(); }

 private:
  friend Answer ask(const Request&, QWidget*);
  Responder responder_;
  QList<Request> asked_;
  ScopedResponder* previous_ = nullptr;
};

}  // namespace sono::dialogs
