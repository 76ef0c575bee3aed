#pragma once
// Buttons bound to a data source with an action on its dataset (append,
// post, cancel, delete). A click runs, in this order: the plain click
// handler; the before-action handler, which gets a "done" flag (set it to
// skip the action) and may raise the silent abort; the action itself,
// unless done; then the after-action handler with an error flag. The
// after-action handler also runs when an exception leaves the before-action
// handler or the action: its flag is then true, and the exception goes on
// after it unless the handler cleared the flag. A button is the edge of
// the operator's click: what goes on is reported (the silent abort shows
// nothing), never thrown into the toolkit.
//
// A button enables itself by its dataset's state: append while the dataset
// is open and not being edited; post and cancel while it is being edited;
// delete while it is open, not being edited and not empty.

#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <exception>
#include <functional>

#include "platform/firebird/FbDataset.h"

namespace sono::widgets {

enum class TDBAction { None, Append, Post, Cancel, Delete };

class TDBButtonAction : public QObject {
  Q_OBJECT
 public:
  TDBButtonAction(QAbstractButton* button, TDBAction action);

  void setDataSource(fb::FbDataSource* source);
  fb::FbDataSource* dataSource() const { return source_; }
  TDBAction action() const { return action_; }

  std::function<void()> onClick;
  std::function<void(bool& feito)> beforeAction;
  std::function<void(bool& erro)> afterAction;

  // The click order above; an exception that goes on leaves this call.
  void run();
  // While afterAction runs with its error flag set: what was raised.
  std::exception_ptr failure() const { return failure_; }
  // Whether the action can run in the dataset's present state.
  bool allowed() const;
  void updateEnabled();

 private:
  void execute();

  QAbstractButton* button_;
  TDBAction action_;
  QPointer<fb::FbDataSource> source_;
  QList<QMetaObject::Connection> links_;
  std::exception_ptr failure_;
};

// A push button with a data-aware action.
class TDBBitBtn : public QPushButton {
  Q_OBJECT
 public:
  explicit TDBBitBtn(TDBAction action, QWidget* parent = nullptr);
  TDBButtonAction& db() { return *db_; }

 private:
  TDBButtonAction* db_;
};

// A flat tool button with a data-aware action.
class TDBSpeedButton : public QToolButton {
  Q_OBJECT
 public:
  explicit TDBSpeedButton(TDBAction action, QWidget* parent = nullptr);
  TDBButtonAction& db() { return *db_; }

 private:
  TDBButtonAction* db_;
};

}  // namespace sono::widgets
