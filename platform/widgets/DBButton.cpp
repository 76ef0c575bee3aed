/*
 * Runs a button's action on its dataset, keeping the handler order declared in the header, and
 * enables the button by the dataset's state. TDBButtonAction is a QObject child of its button and
 * is freed with it. It listens to the button's clicks and, once given a source, to that source's
 * state, scroll and data signals; each of these signals re-checks allowed(). TDBBitBtn and
 * TDBSpeedButton each create one for themselves.
 */
#include "platform/widgets/DBButton.h"

#include <exception>

#include "platform/widgets/Dialogs.h"

namespace sono::widgets {

using fb::DatasetState;

TDBButtonAction::TDBButtonAction(QAbstractButton* button, TDBAction action)
    : QObject(button), button_(button), action_(action) {
  connect(button, &QAbstractButton::clicked, this, [this] {
    // A std::exception that run() lets through is shown beside the button instead of leaving the
    // slot into the event loop.
    try {
      run();
    } catch (const std::exception& e) {
      dialogs::showException(e, button_);
    }
  });
  // With no source yet, any action other than None starts disabled.
  updateEnabled();
}

void TDBButtonAction::setDataSource(fb::FbDataSource* source) {
  // The previous source's connections go first, so that source no longer drives the button.
  for (const auto& c : links_) disconnect(c);
  links_.clear();
  source_ = source;
  if (source) {
    for (auto signal : {&fb::FbDataSource::stateChanged, &fb::FbDataSource::scrolled, &fb::FbDataSource::dataChanged})
      links_ << connect(source, signal, this, &TDBButtonAction::updateEnabled);
  }
  updateEnabled();
}

bool TDBButtonAction::allowed() const {
  const fb::FbDataset* ds = source_ ? source_->dataset() : nullptr;
  // None is always allowed, and updateEnabled never touches a None button's enabled state.
  if (action_ == TDBAction::None) return true;
  if (!ds || !ds->active()) return false;
  const bool editing = ds->state() == DatasetState::Edit || ds->state() == DatasetState::Insert;
  switch (action_) {
    case TDBAction::Append:
      return !editing;
    case TDBAction::Post:
    case TDBAction::Cancel:
      return editing;
    case TDBAction::Delete:
      return !editing && !ds->isEmpty();
    case TDBAction::None:
      break;
  }
  return true;
}

void TDBButtonAction::updateEnabled() {
  if (action_ != TDBAction::None) button_->setEnabled(allowed());
}

void TDBButtonAction::execute() {
  fb::FbDataset* ds = source_ ? source_->dataset() : nullptr;
  if (!ds) return;
  switch (action_) {
    case TDBAction::Append:
      ds->append();
      break;
    case TDBAction::Post:
      ds->post();
      break;
    case TDBAction::Cancel:
      ds->cancel();
      break;
    case TDBAction::Delete:
      ds->deleteRecord();
      break;
    case TDBAction::None:
      break;
  }
}

void TDBButtonAction::run() {
  if (onClick) onClick();
  bool erro = false;
  std::exception_ptr falha;
  try {
    bool feito = false;
    if (beforeAction) beforeAction(feito);
    if (!feito) execute();
  } catch (...) {
    erro = true;
    falha = std::current_exception();
  }
  // failure_ holds the exception only while afterAction runs, so failure() is null at any other
  // time.
  failure_ = falha;
  if (afterAction) afterAction(erro);
  failure_ = nullptr;
  // Rethrown only if afterAction left the flag set; clearing it swallows the exception.
  if (erro && falha) std::rethrow_exception(falha);
}

TDBBitBtn::TDBBitBtn(TDBAction action, QWidget* parent) : QPushButton(parent), db_(new TDBButtonAction(this, action)) {}

TDBSpeedButton::TDBSpeedButton(TDBAction action, QWidget* parent)
    : QToolButton(parent), db_(new TDBButtonAction(this, action)) {
  setAutoRaise(true);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
}

}  // namespace sono::widgets
