/*
 * Prepares one SQL statement, then runs it with values bound to its markers. Named parameters such
 * as :ID can first be rewritten into markers. The output metadata is coerced once, at prepare.
 * Integer columns with scale 0 stay 32- or 64-bit integers, and text columns become VARYING. Other
 * non-blob columns are converted by the server to 64-byte text in charset NONE. Each execute
 * builds a new input message from the current values. A select fills rows_ with FbValues; any
 * other statement adds the server's insert, update and delete counts to rowsAffected_. The handles
 * are freed through the database's postCall.
 */
#include "platform/firebird/FbStatement.h"

#include <ibase.h>

#include <cstdint>
#include <cstring>

#include "platform/firebird/FbApi.h"
#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbTransaction.h"
#include "platform/firebird/SqlParams.h"

namespace sono::fb {

using namespace Firebird;

namespace {

// Text length used for column types that are converted to text by the server.
constexpr unsigned kConvertedTextLength = 64;
constexpr unsigned kCharsetNone = 0;  // CS_NONE: bytes as stored

// Picks the width on the wire: 5 goes as SQL_LONG, 5000000000 as SQL_INT64.
bool fitsInt32(std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

bool isIntegerType(unsigned t) { return t == SQL_SHORT || t == SQL_LONG || t == SQL_INT64; }

}  // namespace

bool FbColumn::isText() const { return sqlType == SQL_TEXT || sqlType == SQL_VARYING; }
bool FbColumn::isInteger() const { return isIntegerType(sqlType) && scale == 0; }

struct FbStatement::Impl {
  FbDatabase& db;
  FbTransaction& tra;
  ParsedSql parsed;
  api::Ref<IStatement> stmt;
  api::Ref<IMessageMetadata> inMeta;
  api::Ref<IMessageMetadata> outMeta;  // coerced
  // A name used twice has two slots here. setParam fills every slot with that name.
  QVector<FbValue> params;             // one per marker
  unsigned stmtType = 0;

  Impl(FbDatabase& d, FbTransaction& t) : db(d), tra(t) {}

  // Frees the statement after whatever the connection runs now; nobody
  // waits for it.
  void release() {
    // Taken out of the Refs, so the Refs no longer release them when Impl is destroyed. Only the
    // posted lambda does.
    IStatement* s = stmt.release();
    IMessageMetadata* in = inMeta.release();
    IMessageMetadata* out = outMeta.release();
    if (!s && !in && !out) return;
    // Runs on the connection's own thread when it has one.
    db.postCall([s, in, out] {
      if (in) in->release();
      if (out) out->release();
      if (!s) return;
      CheckStatusWrapper quiet(api::master()->getStatus());
      s->free(&quiet);
      // When free fails, the reference is still dropped with release.
      if (quiet.getState() & IStatus::STATE_ERRORS) s->release();
      quiet.dispose();
    });
  }
};

FbStatement::FbStatement(FbDatabase& db, FbTransaction& tra, const QByteArray& sql, bool namedParams)
    : d_(std::make_unique<Impl>(db, tra)) {
  if (namedParams)
    d_->parsed = parseNamedParams(sql);
  else
    d_->parsed.sql = sql;
  // Without named parameters, names is empty. A statement written with ? markers then fails at
  // execute with a count mismatch.
  d_->params.resize(d_->parsed.names.size());
  if (!db.connected()) db.open();
  ITransaction* t = tra.handle();
  IAttachment* a = db.attachment();
  const unsigned dialect = static_cast<unsigned>(db.sqlDialect());
  try {
    prepare(a, t, dialect);
  } catch (...) {
    d_->release();
    throw;
  }
}

void FbStatement::prepare(IAttachment* a, ITransaction* t, unsigned dialect) {
  api::call(d_->db, &d_->tra, [&](ThrowStatusWrapper* st) {
    d_->stmt.reset(a->prepare(st, t, 0, d_->parsed.sql.constData(), dialect, IStatement::PREPARE_PREFETCH_METADATA));
    d_->stmtType = d_->stmt->getType(st);
    d_->inMeta.reset(d_->stmt->getInputMetadata(st));
    api::Ref<IMessageMetadata> out(d_->stmt->getOutputMetadata(st));
    const unsigned n = out->getCount(st);
    if (n == 0) return;
    api::Ref<IMetadataBuilder> b(out->getBuilder(st));
    columns_.resize(static_cast<int>(n));
    for (unsigned i = 0; i < n; ++i) {
      FbColumn& c = columns_[static_cast<int>(i)];
      const char* alias = out->getAlias(st, i);
      // The alias is used when it is non-empty; otherwise the field name.
      c.name = QString::fromUtf8(alias && *alias ? alias : out->getField(st, i));
      // The low bit of a type is its nullable flag. Clearing it lets the comparisons with SQL_*
      // work. The +1 in setType asks for a null indicator for every column.
      c.sqlType = out->getType(st, i) & ~1u;
      c.length = out->getLength(st, i);
      c.scale = out->getScale(st, i);
      c.nullable = out->isNullable(st, i);
      // NUMERIC(9,2) has a non-zero scale, so it is not an integer here. It falls through to the
      // converted-text branch.
      if (c.isInteger()) {
        // 32-bit stays 32-bit: a dialect 1 connection to a server refuses
        // a 64-bit integer in the message.
        b->setType(st, i, (c.sqlType == SQL_INT64 ? SQL_INT64 : SQL_LONG) + 1);
        b->setScale(st, i, 0);
      } else if (c.isText()) {
        b->setType(st, i, SQL_VARYING + 1);
      } else if (c.sqlType == SQL_BLOB || c.sqlType == SQL_ARRAY) {
        throw FbError(QStringLiteral("Column %1: blob and array columns are not supported").arg(c.name));
      } else {
        b->setType(st, i, SQL_VARYING + 1);
        // Dates, floats and scaled numbers come back as the server's text, up to 64 bytes.
        b->setLength(st, i, kConvertedTextLength);
        b->setCharSet(st, i, kCharsetNone);
      }
    }
    d_->outMeta.reset(b->getMetadata(st));
  });
}

FbStatement::~FbStatement() { d_->release(); }

QStringList FbStatement::paramNames() const {
  QStringList out;
  for (const QString& n : d_->parsed.names)
    if (!out.contains(n)) out << n;
  return out;
}

// The names are stored upper-cased, so the lookup ignores case.
bool FbStatement::hasParam(const QString& name) const { return d_->parsed.names.contains(name.toUpper()); }

void FbStatement::setParam(const QString& name, const FbValue& value) {
  const QString key = name.toUpper();
  bool found = false;
  for (int i = 0; i < d_->parsed.names.size(); ++i) {
    if (d_->parsed.names[i] == key) {
      d_->params[i] = value;
      found = true;
    }
  }
  // Only a name with no marker at all fails.
  if (!found) throw FbError(QStringLiteral("Parameter %1 not found").arg(name));
}

bool FbStatement::isSelect() const {
  return d_->stmtType == isc_info_sql_stmt_select || d_->stmtType == isc_info_sql_stmt_select_for_upd;
}

void FbStatement::execute() {
  rows_.clear();
  rowsAffected_ = 0;
  ITransaction* t = d_->tra.handle();
  // Whatever is not a select may write: uncommitted from here on.
  if (!isSelect()) d_->tra.markWritten();
  api::call(d_->db, &d_->tra, [&](ThrowStatusWrapper* st) {
    // Input message: each marker as BIGINT or VARCHAR of the value's length.
    api::Ref<IMessageMetadata> in;
    QByteArray inBuf;
    const unsigned nIn = d_->inMeta->getCount(st);
    // Every marker needs a value slot. The count of slots is fixed when the statement is built.
    if (nIn != static_cast<unsigned>(d_->params.size())) throw FbError(QStringLiteral("Parameter count mismatch"));
    if (nIn > 0) {
      api::Ref<IMetadataBuilder> b(d_->inMeta->getBuilder(st));
      for (unsigned i = 0; i < nIn; ++i) {
        const FbValue& v = d_->params[static_cast<int>(i)];
        if (v.isInteger()) {
          b->setType(st, i, (fitsInt32(v.toInteger()) ? SQL_LONG : SQL_INT64) + 1);
          b->setScale(st, i, 0);
        } else {
          b->setType(st, i, SQL_VARYING + 1);
          // The length is at least 1, so an empty value still yields a valid VARCHAR.
          b->setLength(st, i, static_cast<unsigned>(qMax<qsizetype>(1, v.toBytes().size())));
          b->setCharSet(st, i, kCharsetNone);
        }
      }
      in.reset(b->getMetadata(st));
      // The buffer is zero-filled, so padding and unused bytes are defined.
      inBuf.fill('\0', static_cast<qsizetype>(in->getMessageLength(st)));
      for (unsigned i = 0; i < nIn; ++i) {
        const FbValue& v = d_->params[static_cast<int>(i)];
        char* base = inBuf.data();
        auto* nul = reinterpret_cast<short*>(base + in->getNullOffset(st, i));
        *nul = v.isNull() ? -1 : 0;
        if (v.isNull()) continue;
        char* field = base + in->getOffset(st, i);
        if (v.isInteger()) {
          const std::int64_t x = v.toInteger();
          if (fitsInt32(x)) {
            const auto x32 = static_cast<std::int32_t>(x);
            std::memcpy(field, &x32, sizeof x32);
          } else {
            std::memcpy(field, &x, sizeof x);
          }
        } else {
          const QByteArray bytes = v.toBytes();
          // A VARYING field is a 2-byte length followed by the bytes.
          const auto len = static_cast<unsigned short>(bytes.size());
          std::memcpy(field, &len, sizeof len);
          std::memcpy(field + sizeof len, bytes.constData(), len);
        }
      }
    }
    if (isSelect()) {
      api::Ref<IResultSet> rs(d_->stmt->openCursor(st, t, in.get(), in ? inBuf.data() : nullptr, d_->outMeta.get(), 0));
      // One buffer is reused for every fetched row.
      QByteArray buf(static_cast<qsizetype>(d_->outMeta->getMessageLength(st)), '\0');
      const unsigned nOut = d_->outMeta->getCount(st);
      QVector<unsigned> offs(static_cast<int>(nOut)), nulls(static_cast<int>(nOut));
      for (unsigned i = 0; i < nOut; ++i) {
        offs[static_cast<int>(i)] = d_->outMeta->getOffset(st, i);
        nulls[static_cast<int>(i)] = d_->outMeta->getNullOffset(st, i);
      }
      while (rs->fetchNext(st, buf.data()) == IStatus::RESULT_OK) {
        FbRow row(static_cast<int>(nOut));
        for (int i = 0; i < static_cast<int>(nOut); ++i) {
          const char* base = buf.constData();
          short nul = 0;
          std::memcpy(&nul, base + nulls[i], sizeof nul);
          // A NULL cell is left as the row was constructed.
          if (nul) continue;
          const char* field = base + offs[i];
          // columns_ keeps the original type. Integer columns were coerced to SQL_LONG unless the
          // original type was SQL_INT64, which tells the width to read.
          if (columns_[i].isInteger()) {
            std::int64_t x = 0;
            if (columns_[i].sqlType == SQL_INT64) {
              std::memcpy(&x, field, sizeof x);
            } else {
              std::int32_t x32 = 0;
              std::memcpy(&x32, field, sizeof x32);
              x = x32;
            }
            row[i] = FbValue(x);
          } else {
            unsigned short len = 0;
            std::memcpy(&len, field, sizeof len);
            QByteArray bytes(field + sizeof len, len);
            // Fixed-length columns come padded; the system compares them trimmed.
            if (columns_[i].sqlType == SQL_TEXT || !columns_[i].isText()) {
              while (bytes.endsWith(' ')) bytes.chop(1);
            }
            row[i] = FbValue(std::move(bytes));
          }
        }
        rows_.append(std::move(row));
      }
      rs->close(st);
      rs.release();  // close released it
    } else {
      QByteArray outBuf;
      // An output buffer is needed when the statement returns values, such as EXECUTE PROCEDURE.
      if (d_->outMeta) outBuf.fill('\0', static_cast<qsizetype>(d_->outMeta->getMessageLength(st)));
      d_->stmt->execute(st, t, in.get(), in ? inBuf.data() : nullptr, d_->outMeta.get(),
                        d_->outMeta ? outBuf.data() : nullptr);
      const unsigned char items[] = {isc_info_sql_records};
      unsigned char info[64] = {};
      d_->stmt->getInfo(st, sizeof items, items, sizeof info, info);
      // isc_info_sql_records: counts per kind (insert, update, delete, select).
      if (info[0] == isc_info_sql_records) {
        // info+3 skips the item tag and its 2-byte total length.
        const unsigned char* p = info + 3;
        const unsigned char* end = info + sizeof info;
        // Each entry is a kind byte, a 2-byte length, then a little-endian count. The loop stops
        // at isc_info_end or when an entry would run past the buffer.
        while (p + 3 <= end && *p != isc_info_end) {
          const unsigned char kind = *p++;
          const int len = static_cast<int>(isc_vax_integer(reinterpret_cast<const char*>(p), 2));
          p += 2;
          if (len < 0 || p + len > end) break;
          const int count =
              static_cast<int>(isc_vax_integer(reinterpret_cast<const char*>(p), static_cast<short>(len)));
          // The select count is read but not added.
          if (kind == isc_info_req_insert_count || kind == isc_info_req_update_count ||
              kind == isc_info_req_delete_count)
            rowsAffected_ += count;
          p += len;
        }
      }
    }
  });
}

}  // namespace sono::fb
