/*
 * Keeps every row of one select statement in memory and edits it there. fetch() runs the statement
 * through FbStatement; install() stores each row as a Rec holding its current values, the values
 * as read ("old") and a status. Navigation moves current_ and emits scrolled; an FbDataSource
 * passes that signal on to detail datasets, whose masterMoved() re-opens them. While a row is in
 * edit or insert, its values live in buffer_. post() then either writes the row at once with
 * writeRow() or only marks its status, and applyPending() later writes all marked rows under a
 * savepoint. FbField is only a dataset pointer plus a column index, so it always reads the
 * dataset's current row or its edit buffer.
 */
#include "platform/firebird/FbDataset.h"

#include <algorithm>

#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/FbTransaction.h"
#include "platform/firebird/SqlLexing.h"
#include "platform/text/CodePage.h"

namespace sono::fb {

namespace {

// A null equals only another null. When either side is an integer, both are compared as integers;
// otherwise their bytes are compared.
bool sameValue(const FbValue& a, const FbValue& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  if (a.isInteger() || b.isInteger()) return a.toInteger() == b.toInteger();
  return a.toBytes() == b.toBytes();
}

// A row of n default-constructed values, which is the value clear() stores as null.
FbRow nullRow(int n) { return FbRow(n); }

}  // namespace

// ---------------------------------------------------------------- FbField

const QString& FbField::name() const { return ds_->columns_[index_].name; }
bool FbField::required() const { return !ds_->columns_[index_].nullable; }
bool FbField::isInteger() const { return ds_->columns_[index_].isInteger(); }
FbValue FbField::value() const { return ds_->currentValue(index_); }
int FbField::asInteger() const { return static_cast<int>(value().toInteger()); }
QByteArray FbField::asBytes() const { return value().toBytes(); }
// Decodes through codePage(): the dataset's own code page if set, else the database's.
QString FbField::asString() const { return text::fromAnsi(asBytes(), ds_->codePage()); }

// Converts the value to the column's kind before storing it. On an integer column, bytes " 42 "
// are trimmed to "42" and stored as 42. Empty or blank bytes become null, and "4x" raises FbError.
// On a text column, an integer is stored as its bytes.
void FbField::setValue(const FbValue& v) {
  FbValue stored = v;
  if (isInteger() && v.isBytes()) {
    const QByteArray t = v.toBytes().trimmed();
    if (t.isEmpty()) {
      stored = FbValue();
    } else {
      bool ok = false;
      const qlonglong n = t.toLongLong(&ok);
      if (!ok) throw FbError(QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(t)));
      stored = FbValue(static_cast<std::int64_t>(n));
    }
  } else if (!isInteger() && v.isInteger()) {
    stored = FbValue(v.toBytes());
  }
  // A text longer than its column is cut to the column's size, as the
  // database would refuse it whole.
  const FbColumn& c = ds_->columns_[index_];
  // A length of 0 means no cut. Example: length 10 and 12 bytes keeps the first 10.
  if (c.isText() && c.length > 0 && stored.isBytes() && stored.toBytes().size() > qsizetype(c.length))
    stored = FbValue(stored.toBytes().left(qsizetype(c.length)));
  ds_->setCurrentValue(index_, stored);
}

// Because an empty text stores null, this path can never store an empty text.
void FbField::setString(const QString& v) {
  if (v.isEmpty())
    clear();
  else
    setValue(FbValue(text::toAnsi(v, ds_->codePage())));
}

// -------------------------------------------------------------- FbDataset

FbDataset::FbDataset(QObject* parent) : QObject(parent) {}
FbDataset::~FbDataset() = default;

// An open dataset is closed first, so rows read over the old connection are never kept under the
// new one. Assigning the same database does nothing.
void FbDataset::setDatabase(FbDatabase* db) {
  if (db_ == db) return;
  if (active()) close();
  db_ = db;
}

FbTransaction* FbDataset::transaction() const {
  if (tra_) return tra_;
  return db_ ? db_->defaultTransaction() : nullptr;
}

// The lines are joined with '\n' and encoded as UTF-8.
void FbDataset::setSql(const QStringList& lines) { sql_ = lines.join('\n').toUtf8(); }

void FbDataset::setParam(const QString& name, const FbValue& v) { params_.set(name, v); }

FbValue FbDataset::param(const QString& name) const { return params_.value(name); }

// A positive own code page wins. Without a database, text::kDefaultCodePage is used.
int FbDataset::codePage() const {
  if (codePage_ > 0) return codePage_;
  return db_ ? db_->codePage() : text::kDefaultCodePage;
}

void FbDataset::setDataSource(FbDataSource* master) {
  // Only the old master's connections to this dataset are cut.
  if (master_) disconnect(master_, nullptr, this, nullptr);
  master_ = master;
  if (master_) {
    connect(master_, &FbDataSource::scrolled, this, &FbDataset::masterMoved);
  }
}

// A closed detail ignores moves. If reopen() raises here, the error passes through the master's
// emit into its moveTo(), which then undoes the move.
void FbDataset::masterMoved() {
  if (!active()) return;
  // A master moving back after this dataset failed to follow it: the rows
  // here are most likely still those of the row it returns to, and then
  // the database is not asked again.
  if (master_ && master_->dataset() && master_->dataset()->restoring_) {
    // Only parameters already in params_ are compared. If every one still matches the restored
    // master row, the re-read is skipped.
    FbParamList now = params_;
    fillParamsFromMaster(now);
    bool same = true;
    for (const auto& p : params_) same = same && sameValue(p.second, now.value(p.first));
    if (same) return;
  }
  reopen();
}

// Only names already in the list are filled, matched case-insensitively against the master's
// fields. Values come from currentValue(), so a master in edit supplies its edit buffer.
void FbDataset::fillParamsFromMaster(FbParamList& params) const {
  if (!master_ || !master_->dataset()) return;
  const FbDataset* m = master_->dataset();
  for (auto& p : params) {
    const int idx = m->fieldIndex(p.first);
    if (idx >= 0) p.second = m->currentValue(idx);
  }
}

// params is both input and output: names the statement uses are added as null, then master values
// overwrite matching ones. reopen() passes a copy, so params_ changes only when the read succeeds.
// A closed connection is opened here.
FbDataset::Fetched FbDataset::fetch(FbParamList& params) {
  if (!db_) throw FbError(QStringLiteral("Database not assigned"));
  FbTransaction* t = transaction();
  if (!t) throw FbError(QStringLiteral("Transaction not assigned"));
  if (!db_->connected()) db_->open();
  FbStatement st(*db_, *t, sql_);
  // Parameters the statement names but nobody set are null; a master
  // supplies those named like its fields.
  for (const QString& n : st.paramNames())
    if (!params.contains(n)) params.set(n, FbValue());
  fillParamsFromMaster(params);
  for (const auto& p : params)
    if (st.hasParam(p.first)) st.setParam(p.first, p.second);
  st.execute();
  return {st.columns(), st.rows()};
}

// Every row starts with values equal to old and status Unmodified. Pending cached changes, deletes
// and an unknown commit are all forgotten. bof is set; eof is set only for an empty result.
// scrolled is emitted before afterOpen runs.
void FbDataset::install(const Fetched& f) {
  commitUnknown_ = false;
  columns_ = f.columns;
  rows_.clear();
  deleted_.clear();
  buffer_.clear();
  insertedAt_ = -1;
  for (const FbRow& r : f.rows) rows_.append(Rec{r, r, RowStatus::Unmodified});
  current_ = 0;
  bof_ = true;
  eof_ = rows_.isEmpty();
  setState(DatasetState::Browse);
  emit scrolled();
  if (afterOpen) afterOpen(*this);
}

void FbDataset::open() {
  if (active()) return;
  install(fetch(params_));
}

void FbDataset::reopen() {
  if (!active()) {
    open();
    return;
  }
  // The rows are read first: a failure leaves the dataset as it was.
  FbParamList params = params_;
  const Fetched f = fetch(params);
  params_ = params;
  install(f);
}

// An edit in progress is neither posted nor cancelled. Pending cached changes are dropped without
// being written.
void FbDataset::close() {
  if (!active()) return;
  commitUnknown_ = false;
  rows_.clear();
  deleted_.clear();
  buffer_.clear();
  insertedAt_ = -1;
  current_ = 0;
  bof_ = eof_ = true;
  setState(DatasetState::Inactive);
  emit scrolled();
}

// A parameter OLD_X binds the row's old value of X; any other name binds its current value. An
// unknown field raises before anything runs. Result columns are matched by name, and columns the
// dataset lacks are skipped. With no row returned, nothing changes.
void FbDataset::refreshRecord() {
  requireActive();
  if (rows_.isEmpty() || update_.refreshSql.isEmpty()) return;
  FbStatement st(*db_, *transaction(), update_.refreshSql);
  Rec& r = rows_[current_];
  for (const QString& n : st.paramNames()) {
    const bool old = n.startsWith(QLatin1String("OLD_"));
    const int idx = fieldIndex(old ? n.mid(4) : n);
    if (idx < 0) throw FbError(QStringLiteral("Field %1 not found").arg(n));
    st.setParam(n, old ? r.old[idx] : r.values[idx]);
  }
  st.execute();
  if (st.rows().isEmpty()) return;
  const FbRow& fresh = st.rows().first();
  for (int i = 0; i < st.columns().size(); ++i) {
    const int idx = fieldIndex(st.columns()[i].name);
    if (idx >= 0) {
      r.values[idx] = fresh[i];
      // Old values are replaced only on unmodified rows, so a pending change keeps the values it
      // was read with.
      if (r.status == RowStatus::Unmodified) r.old[idx] = fresh[i];
    }
  }
  // A row in edit with nothing written into it yet shows what was read.
  if (state_ == DatasetState::Edit && !modified_) buffer_ = r.values;
  emit dataChanged();
}

// ------------------------------------------------------------- navigation

void FbDataset::requireActive() const {
  if (!active()) throw FbError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// A row in edit or insert is posted first. If that post raises, the navigation does not happen and
// the row stays in its editing state.
void FbDataset::requireBrowse() {
  requireActive();
  if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) post();
}

// Clamps into the rows: with 5 rows, 7 becomes 4 and -1 becomes 0. Followers run inside the emit,
// and their exceptions reach this catch. bof/eof are saved so the undo can restore them.
void FbDataset::moveTo(int index) {
  const int before = current_;
  const bool bof = bof_;
  const bool eof = eof_;
  current_ = rows_.isEmpty() ? 0 : qBound(0, index, static_cast<int>(rows_.size()) - 1);
  try {
    emit scrolled();
    if (afterScroll) afterScroll(*this);
  } catch (...) {
    // Something that follows this dataset (a detail that could not re-open)
    // failed: the move is undone, so everything shows the row it showed.
    current_ = before;
    bof_ = bof;
    eof_ = eof;
    // Lets a detail's masterMoved() see that this move only goes back.
    restoring_ = true;
    try {
      emit scrolled();
    } catch (...) {
      // The first error is the one reported.
    }
    restoring_ = false;
    throw;
  }
}

// bof/eof are set after the move, so followers see the old flags during scrolled.
void FbDataset::first() {
  requireBrowse();
  moveTo(0);
  bof_ = true;
  eof_ = rows_.isEmpty();
}

void FbDataset::last() {
  requireBrowse();
  moveTo(static_cast<int>(rows_.size()) - 1);
  eof_ = true;
  bof_ = rows_.isEmpty();
}

void FbDataset::next() { moveBy(1); }
void FbDataset::prior() { moveBy(-1); }

// The flags come from the unclamped target. With 3 rows at index 2, next() gives target 3: no
// move, and eof becomes true. prior() at index 0 sets bof. If moveTo() raises, the flags stay
// unchanged.
void FbDataset::moveBy(int n) {
  requireBrowse();
  if (n == 0) return;
  const int target = current_ + n;
  const int count = static_cast<int>(rows_.size());
  if (count == 0) {
    eof_ = bof_ = true;
    return;
  }
  const int clamped = qBound(0, target, count - 1);
  if (clamped != current_) moveTo(clamped);
  eof_ = target >= count;
  bof_ = target < 0;
}

// 1-based; a number outside 1..recordCount() is ignored without error.
void FbDataset::setRecNo(int n) {
  requireBrowse();
  if (n < 1 || n > rows_.size()) return;
  moveTo(n - 1);
  bof_ = eof_ = false;
}

FbValue FbDataset::rowValue(int row, int column) const {
  if (!active() || row < 0 || row >= rows_.size() || column < 0 || column >= columns_.size()) return {};
  if (row == current_ && (state_ == DatasetState::Edit || state_ == DatasetState::Insert)) return buffer_[column];
  return rows_[row].values[column];
}

// Moves to the first row from the top whose value matches under sameValue(). With no match, it
// returns false and leaves the position unchanged.
bool FbDataset::locate(const QString& field, const FbValue& value) {
  requireBrowse();
  const int idx = fieldIndex(field);
  if (idx < 0) throw FbError(QStringLiteral("Field '%1' not found").arg(field));
  for (int i = 0; i < rows_.size(); ++i) {
    if (sameValue(rows_[i].values[idx], value)) {
      moveTo(i);
      bof_ = eof_ = false;
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------- editing

void FbDataset::setState(DatasetState s) {
  // stateChanged is emitted only on a real change.
  if (state_ == s) return;
  state_ = s;
  emit stateChanged();
}

FbValue FbDataset::currentValue(int i) const {
  if (i < 0 || i >= columns_.size()) return {};
  // In edit or insert, the buffer is read even before any row check.
  if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) return buffer_[i];
  if (!active() || rows_.isEmpty()) return {};
  return rows_[current_].values[i];
}

void FbDataset::setCurrentValue(int i, const FbValue& v) {
  if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
    throw FbError(QStringLiteral("Dataset not in edit or insert mode"));
  // drawGenerator() results are written into buffer_ directly, not through here, so they leave
  // modified_ unset.
  buffer_[i] = v;
  modified_ = true;
  emit dataChanged();
}

// The generator name is spliced into the SQL text, hence the identifier check. Example: generator
// G with increment 1 runs "SELECT GEN_ID(G, 1) FROM RDB$DATABASE" in the dataset's transaction.
FbValue FbDataset::drawGenerator() {
  if (!isPlainIdentifier(generator_.generator))
    throw FbError(QStringLiteral("Invalid generator name: %1").arg(generator_.generator));
  const QByteArray sql = "SELECT GEN_ID(" + generator_.generator.toLatin1() + ", " +
                         QByteArray::number(generator_.increment) + ") FROM RDB$DATABASE";
  FbStatement st(*db_, *transaction(), sql);
  st.execute();
  if (st.rows().isEmpty()) throw FbError(QStringLiteral("Generator %1 returned no value").arg(generator_.generator));
  return st.rows().first().value(0);
}

void FbDataset::startNew(int at) {
  requireBrowse();
  const int n = fieldCount();
  // The new row is placed in rows_ at once with status Inserted. insertedAt_ lets cancel() remove
  // it again.
  rows_.insert(at, Rec{nullRow(n), nullRow(n), RowStatus::Inserted});
  current_ = at;
  insertedAt_ = at;
  buffer_ = nullRow(n);
  modified_ = false;
  bof_ = eof_ = false;
  setState(DatasetState::Insert);
  emit scrolled();
  if (!generator_.field.isEmpty()) {
    const int idx = fieldIndex(generator_.field);
    if (idx >= 0) {
      try {
        buffer_[idx] = drawGenerator();
      } catch (...) {
        cancel();
        throw;
      }
    }
  }
  emit dataChanged();
  if (afterInsert) afterInsert(*this);
}

void FbDataset::append() {
  requireBrowse();
  startNew(static_cast<int>(rows_.size()));
}

void FbDataset::insert() {
  requireBrowse();
  // The new row goes before the current row, or at 0 when there are no rows.
  startNew(rows_.isEmpty() ? 0 : current_);
}

void FbDataset::edit() {
  requireActive();
  if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) return;
  // On an empty dataset, edit() becomes append().
  if (rows_.isEmpty()) {
    append();
    return;
  }
  buffer_ = rows_[current_].values;
  modified_ = false;
  setState(DatasetState::Edit);
}

// beforePost may raise and abort the post. A null in a non-nullable column raises FbError and
// keeps the row in edit or insert.
void FbDataset::post() {
  if (state_ != DatasetState::Edit && state_ != DatasetState::Insert) return;
  if (beforePost) beforePost(*this);
  for (int i = 0; i < columns_.size(); ++i) {
    if (!columns_[i].nullable && buffer_[i].isNull())
      throw FbError(QStringLiteral("Field '%1' must have a value").arg(columns_[i].name));
  }
  Rec& r = rows_[current_];
  const bool inserting = state_ == DatasetState::Insert;
  if (!cached_) {
    // Written now; on failure the row stays in its editing state. A row
    // put into edit and left untouched has nothing to write: writing it
    // anyway would only lock it again.
    Rec pending{buffer_, r.old, inserting ? RowStatus::Inserted : RowStatus::Modified};
    // The row is written from the buffer, with OLD_ parameters taken from the row as read.
    // Afterwards the buffer becomes both values and old.
    if (inserting || modified_) writeRow(inserting ? update_.insertSql : update_.modifySql, pending);
    r.values = buffer_;
    r.old = buffer_;
    r.status = RowStatus::Unmodified;
  } else {
    r.values = buffer_;
    // In cached mode, old stays as read so the later modify can match on it. A row already
    // Inserted or Modified keeps that status. An untouched edit still marks an unmodified row
    // Modified.
    if (inserting)
      r.status = RowStatus::Inserted;
    else if (r.status == RowStatus::Unmodified)
      r.status = RowStatus::Modified;
  }
  buffer_.clear();
  insertedAt_ = -1;
  setState(DatasetState::Browse);
  emit dataChanged();
  if (afterPost) afterPost(*this);
}

void FbDataset::cancel() {
  if (state_ != DatasetState::Edit && state_ != DatasetState::Insert) return;
  // Only insert mode removes a row. Cancelling an edit just drops the buffer, yet scrolled is
  // still emitted.
  if (state_ == DatasetState::Insert && insertedAt_ >= 0 && insertedAt_ < rows_.size()) {
    rows_.removeAt(insertedAt_);
    current_ = rows_.isEmpty() ? 0 : qMin(current_, static_cast<int>(rows_.size()) - 1);
    eof_ = bof_ = rows_.isEmpty();
  }
  buffer_.clear();
  insertedAt_ = -1;
  setState(DatasetState::Browse);
  emit scrolled();
  if (afterCancel) afterCancel(*this);
}

// Deleting in insert mode is a cancel. An edit's buffer is discarded before the delete. Without
// cached updates, a failed delete statement leaves the row in place, with the edit already gone.
void FbDataset::deleteRecord() {
  requireActive();
  if (state_ == DatasetState::Insert) {
    cancel();
    return;
  }
  if (rows_.isEmpty()) throw FbError(QStringLiteral("Cannot perform this operation on an empty dataset"));
  if (state_ == DatasetState::Edit) {
    buffer_.clear();
    setState(DatasetState::Browse);
  }
  Rec r = rows_[current_];
  if (!cached_) {
    writeRow(update_.deleteSql, r);
  } else if (r.status != RowStatus::Inserted) {
    deleted_.append({r, current_});
  }
  rows_.removeAt(current_);
  current_ = rows_.isEmpty() ? 0 : qMin(current_, static_cast<int>(rows_.size()) - 1);
  eof_ = rows_.isEmpty();
  bof_ = rows_.isEmpty();
  emit scrolled();
  if (afterDelete) afterDelete(*this);
}

void FbDataset::writeRow(const QByteArray& sql, const Rec& rec) {
  if (sql.isEmpty()) throw FbError(QStringLiteral("Dataset has no statement for this change"));
  FbStatement st(*db_, *transaction(), sql);
  for (const QString& n : st.paramNames()) {
    // OLD_X binds the old value of X, unless a column is literally named OLD_X. Example: param
    // OLD_ID binds rec.old of ID, while param ID binds rec.values.
    const bool old = n.startsWith(QLatin1String("OLD_")) && fieldIndex(n) < 0;
    const int idx = fieldIndex(old ? n.mid(4) : n);
    if (idx < 0) throw FbError(QStringLiteral("Field %1 not found").arg(n));
    st.setParam(n, old ? rec.old[idx] : rec.values[idx]);
  }
  st.execute();
  // The modify statement is recognised by address. Only a call that passes update_.modifySql
  // itself, and that affected no row, is checked.
  if (!refuseStale_ || &sql != &update_.modifySql || st.rowsAffected() != 0) return;
  // Not a conflict when the row already holds exactly these values (a
  // change applied again after a commit whose answer was lost).
  if (!update_.refreshSql.isEmpty()) {
    FbStatement now(*db_, *transaction(), update_.refreshSql);
    for (const QString& n : now.paramNames()) {
      const bool old = n.startsWith(QLatin1String("OLD_")) && fieldIndex(n) < 0;
      const int idx = fieldIndex(old ? n.mid(4) : n);
      if (idx >= 0) now.setParam(n, rec.old[idx]);
    }
    now.execute();
    if (!now.rows().isEmpty()) {
      bool same = true;
      for (int c = 0; c < now.columns().size() && same; ++c) {
        const int idx = fieldIndex(now.columns()[c].name);
        if (idx >= 0 && idx < rec.values.size() && !(now.rows().first().value(c) == rec.values[idx])) same = false;
      }
      if (same) return;
    }
  }
  throw FbConflict(QStringLiteral("The row was changed in the database since it was read"));
}

// Keyed on the row's old values. Columns the refresh does not return keep their old values in the
// result.
FbRow FbDataset::currentRowInDatabase() {
  requireActive();
  if (rows_.isEmpty() || update_.refreshSql.isEmpty()) return {};
  const Rec& r = rows_[current_];
  FbStatement st(*db_, *transaction(), update_.refreshSql);
  for (const QString& n : st.paramNames()) {
    const bool old = n.startsWith(QLatin1String("OLD_")) && fieldIndex(n) < 0;
    const int idx = fieldIndex(old ? n.mid(4) : n);
    if (idx < 0) throw FbError(QStringLiteral("Field %1 not found").arg(n));
    st.setParam(n, r.old[idx]);
  }
  st.execute();
  if (st.rows().isEmpty()) return {};
  const FbRow& got = st.rows().first();
  FbRow out = r.old;
  for (int c = 0; c < st.columns().size(); ++c) {
    const int idx = fieldIndex(st.columns()[c].name);
    if (idx >= 0 && idx < out.size()) out[idx] = got.value(c);
  }
  return out;
}

void FbDataset::takeAsRead(const FbRow& inDatabase) {
  requireActive();
  // A size mismatch, such as the empty row currentRowInDatabase() returns when the row is gone,
  // changes nothing. Replacing old makes the next modify's OLD_ parameters match the database.
  if (rows_.isEmpty() || inDatabase.size() != rows_[current_].old.size()) return;
  rows_[current_].old = inDatabase;
}

bool FbDataset::updatesPending() const {
  if (!deleted_.isEmpty()) return true;
  for (const Rec& r : rows_) {
    if (r.status != RowStatus::Unmodified) return true;
  }
  return false;
}

void FbDataset::applyUpdates() { applyPending(false); }

void FbDataset::applyUpdatesAndCommit() { applyPending(true); }

// Any edit is posted first. With nothing pending, a commit is still done when one is asked for.
void FbDataset::applyPending(bool commit) {
  requireBrowse();
  FbTransaction* t = transaction();
  if (!updatesPending()) {
    if (commit && t) t->commitRetaining();
    return;
  }
  if (commitUnknown_) settleUnknownCommit();
  auto run = [&](const QByteArray& sql) {
    FbStatement st(*db_, *t, sql);
    st.execute();
  };
  // One unit: the transaction may hold other work, so a savepoint undoes
  // only what this call wrote. With the commit inside the unit, the rows
  // count as applied only once the database has said it committed them.
  run("SAVEPOINT SONO_APPLY_UPDATES");
  bool committing = false;
  try {
    // Order: cached deletes first, then the rows in list order, each modified or inserted.
    for (const Deleted& d : deleted_) writeRow(update_.deleteSql, d.rec);
    for (const Rec& r : rows_) {
      if (r.status == RowStatus::Modified) writeRow(update_.modifySql, r);
      if (r.status == RowStatus::Inserted) writeRow(update_.insertSql, r);
    }
    if (commit) {
      committing = true;
      t->commitRetaining();
    } else {
      run("RELEASE SAVEPOINT SONO_APPLY_UPDATES ONLY");
    }
  } catch (const FbConnectionError&) {
    // Gone with the connection: trying to undo it would only wait for the
    // server again. A commit already sent may still have been carried out.
    if (committing) commitUnknown_ = true;
    throw;
  } catch (...) {
    try {
      run("ROLLBACK TO SAVEPOINT SONO_APPLY_UPDATES");
    } catch (const FbError&) {
      // The transaction itself is broken; the caller sees the first error.
    }
    throw;
  }
  // Only after success does each row take its written values as read.
  commitUnknown_ = false;
  deleted_.clear();
  for (Rec& r : rows_) {
    r.old = r.values;
    r.status = RowStatus::Unmodified;
  }
}

// Without a refresh statement, nothing can be looked up and commitUnknown_ stays set. A new row
// has no read values, so both X and OLD_X bind its current values. A row that is found counts as
// written and will not be inserted again.
void FbDataset::settleUnknownCommit() {
  // Changes and deletes apply again harmlessly; a new row written before
  // must not be written twice. It is looked for by its key.
  if (update_.refreshSql.isEmpty()) return;
  for (Rec& r : rows_) {
    if (r.status != RowStatus::Inserted) continue;
    FbStatement st(*db_, *transaction(), update_.refreshSql);
    for (const QString& n : st.paramNames()) {
      const bool old = n.startsWith(QLatin1String("OLD_")) && fieldIndex(n) < 0;
      const int idx = fieldIndex(old ? n.mid(4) : n);
      if (idx < 0) throw FbError(QStringLiteral("Field %1 not found").arg(n));
      st.setParam(n, r.values[idx]);
    }
    st.execute();
    if (!st.rows().isEmpty()) {
      r.old = r.values;
      r.status = RowStatus::Unmodified;
    }
  }
  commitUnknown_ = false;
}

void FbDataset::cancelUpdates() {
  requireActive();
  // Ends any edit or insert first, removing a row being inserted.
  cancel();
  commitUnknown_ = false;
  // Deleted rows come back where they were, the last deleted first.
  for (qsizetype i = deleted_.size() - 1; i >= 0; --i) {
    Rec r = deleted_[i].rec;
    r.values = r.old;
    r.status = RowStatus::Unmodified;
    rows_.insert(qBound(qsizetype(0), qsizetype(deleted_[i].at), rows_.size()), r);
  }
  deleted_.clear();
  // Runs from the back so removals do not shift indices still to be visited.
  for (int i = static_cast<int>(rows_.size()) - 1; i >= 0; --i) {
    if (rows_[i].status == RowStatus::Inserted)
      rows_.removeAt(i);
    else
      rows_[i].values = rows_[i].old, rows_[i].status = RowStatus::Unmodified;
  }
  current_ = rows_.isEmpty() ? 0 : qMin(current_, static_cast<int>(rows_.size()) - 1);
  eof_ = bof_ = rows_.isEmpty();
  emit scrolled();
}

// ----------------------------------------------------------------- fields

QStringList FbDataset::fieldNames() const {
  QStringList out;
  for (const FbColumn& c : columns_) out << c.name;
  return out;
}

// Case-insensitive; the first matching column wins.
int FbDataset::fieldIndex(const QString& name) const {
  for (int i = 0; i < columns_.size(); ++i)
    if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

FbField FbDataset::fieldByName(const QString& name) {
  const int idx = fieldIndex(name);
  if (idx < 0) throw FbError(QStringLiteral("Field '%1' not found").arg(name));
  // The field holds only this dataset and the index. After a re-open with other columns, it reads
  // whatever column then has that index.
  return FbField(this, idx);
}

// ---------------------------------------------------------------- FbTable

void FbTable::setTableName(const QString& name) {
  // The name is spliced into SQL, hence the check. "customer" gives "SELECT * FROM CUSTOMER",
  // while tableName() keeps the name as given.
  if (!isPlainIdentifier(name)) throw FbError(QStringLiteral("Invalid table name: %1").arg(name));
  if (active()) close();
  table_ = name;
  setSql("SELECT * FROM " + name.toUpper().toLatin1());
}

// ----------------------------------------------------------- FbDataSource

FbDataSource::FbDataSource(FbDataset* ds, QObject* parent) : QObject(parent) { setDataset(ds); }

void FbDataSource::setDataset(FbDataset* ds) {
  // Only connections this source made are cut. The dataset's three signals are then passed on
  // unchanged.
  for (const auto& c : links_) disconnect(c);
  links_.clear();
  ds_ = ds;
  if (!ds) return;
  links_ << connect(ds, &FbDataset::stateChanged, this, &FbDataSource::stateChanged)
         << connect(ds, &FbDataset::dataChanged, this, &FbDataSource::dataChanged)
         << connect(ds, &FbDataset::scrolled, this, &FbDataSource::scrolled);
}

}  // namespace sono::fb
