/*
 * Binds global hotkeys through the desktop portal's GlobalShortcuts interface over D-Bus, driven
 * by that interface's asynchronous Request/Response pattern. definir() filters the keys and closes
 * any old session. It then listens on the request path it predicts and calls CreateSession.
 * sessaoCriada() stores the session path and ligar() sends BindShortcuts, whose answer
 * teclasLigadas() checks against the keys asked for. pedido_ holds the one request awaiting its
 * Response and sessao_ the live session; ativada() maps Activated signals for that session back to
 * keys.
 */
#include "platform/hotkeys/PortalHotkeys.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVariant>
#include <QKeySequence>

#include "platform/hotkeys/KeySymbols.h"

namespace {

// One shortcut as BindShortcuts takes it: (sa{sv}).
struct Atalho {
  QString id;
  QVariantMap opcoes;
};

// Writes the struct as (sa{sv}); it must stay in step with the reader below, or decoding the bound
// shortcuts fails.
QDBusArgument& operator<<(QDBusArgument& arg, const Atalho& a) {
  arg.beginStructure();
  arg << a.id << a.opcoes;
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, Atalho& a) {
  arg.beginStructure();
  arg >> a.id >> a.opcoes;
  arg.endStructure();
  return arg;
}

}  // namespace

// Declared at global scope so QVariant can hold an Atalho and QList<Atalho> can be registered with
// the D-Bus type system.
Q_DECLARE_METATYPE(Atalho)

namespace sono::hotkeys {

namespace {

const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");

}  // namespace

// Any proper reply to Properties.Get of "version" counts as present; an error reply or a timeout
// does not. A disconnected bus is never asked.
bool PortalHotkeys::existe(const QDBusConnection& bus, int esperaMs) {
  if (!bus.isConnected()) return false;
  QDBusMessage m = QDBusMessage::createMethodCall(kServico, kCaminho, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                  QStringLiteral("Get"));
  m << kInterface << QStringLiteral("version");
  const QDBusMessage r = bus.call(m, QDBus::Block, esperaMs);
  return r.type() == QDBusMessage::ReplyMessage;
}

PortalHotkeys::PortalHotkeys(const QDBusConnection& bus, QObject* parent) : GlobalHotkeys(parent), bus_(bus) {
  // Registered before any BindShortcuts call is marshalled or its answer decoded.
  qDBusRegisterMetaType<Atalho>();
  qDBusRegisterMetaType<QList<Atalho>>();
  // The subscription is not tied to one session, so ativada() filters by session path.
  bus_.connect(kServico, kCaminho, kInterface, QStringLiteral("Activated"), this,
               SLOT(ativada(QDBusObjectPath, QString, qulonglong, QVariantMap)));
}

// Closing the session lets the desktop drop its shortcuts.
PortalHotkeys::~PortalHotkeys() { fecharSessao(); }

// PortableText keeps the id independent of the locale; the same id is used both to bind and to
// match Activated signals.
QString PortalHotkeys::idDe(QKeyCombination k) { return QKeySequence(k).toString(QKeySequence::PortableText); }

QString PortalHotkeys::novoToken() {
  // Unique per process and per call: for example pid 4321 gives sonopaine_4321_1, then
  // sonopaine_4321_2.
  return QStringLiteral("sonopaine_%1_%2").arg(QCoreApplication::applicationPid()).arg(++contador_);
}

QString PortalHotkeys::caminhoPedido(const QString& token) const {
  // The portal names a request after the caller's unique bus name.
  QString remetente = bus_.baseService();
  // For example ":1.42" becomes "1_42", giving .../request/1_42/<token>.
  remetente.remove(0, remetente.startsWith(QLatin1Char(':')) ? 1 : 0);
  remetente.replace(QLatin1Char('.'), QLatin1Char('_'));
  return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(remetente, token);
}

void PortalHotkeys::fecharSessao() {
  if (!pedido_.isEmpty()) {
    // A null slot drops whichever Response handler is pending, so a late answer to an abandoned
    // request reaches nothing.
    bus_.disconnect(kServico, pedido_, kRequest, QStringLiteral("Response"), this, nullptr);
    pedido_.clear();
  }
  if (sessao_.isEmpty()) return;
  bus_.call(QDBusMessage::createMethodCall(kServico, sessao_, kSession, QStringLiteral("Close")), QDBus::NoBlock);
  sessao_.clear();
}

void PortalHotkeys::definir(const QList<QKeyCombination>& teclas) {
  QList<QKeyCombination> validas;
  for (const QKeyCombination& k : teclas)
    if (!gatilhoPortal(k).isEmpty() && !validas.contains(k)) validas.append(k);
  // The filtered list is compared, so asking again for the same keys with a session live or
  // pending leaves it alone.
  if (validas == teclas_ && (!sessao_.isEmpty() || !pedido_.isEmpty())) return;
  fecharSessao();
  teclas_ = validas;
  if (validas.isEmpty()) return;
  const QString token = novoToken();
  pedido_ = caminhoPedido(token);
  // Subscribed before the call, so a Response sent before the call returns is not missed.
  bus_.connect(kServico, pedido_, kRequest, QStringLiteral("Response"), this, SLOT(sessaoCriada(uint, QVariantMap)));
  QDBusMessage m = QDBusMessage::createMethodCall(kServico, kCaminho, kInterface, QStringLiteral("CreateSession"));
  QVariantMap opcoes;
  opcoes.insert(QStringLiteral("handle_token"), token);
  // The session gets its own token, distinct from the request's.
  opcoes.insert(QStringLiteral("session_handle_token"), novoToken());
  m << opcoes;
  bus_.call(m, QDBus::NoBlock);
}

void PortalHotkeys::sessaoCriada(uint resposta, const QVariantMap& resultados) {
  bus_.disconnect(kServico, pedido_, kRequest, QStringLiteral("Response"), this, SLOT(sessaoCriada(uint, QVariantMap)));
  pedido_.clear();
  const QVariant sessao = resultados.value(QStringLiteral("session_handle"));
  // The handle may arrive as an object path or as a string; both give a path.
  sessao_ = sessao.canConvert<QDBusObjectPath>() ? sessao.value<QDBusObjectPath>().path() : sessao.toString();
  // A non-zero response, or no handle, means no keys work, so all of them are reported as in use.
  if (resposta != 0 || sessao_.isEmpty()) {
    qWarning("sono.hotkeys: the desktop portal made no global shortcut session (%u)", resposta);
    sessao_.clear();
    emit emUso(teclas_);
    return;
  }
  ligar();
}

void PortalHotkeys::ligar() {
  QList<Atalho> atalhos;
  for (const QKeyCombination& k : std::as_const(teclas_)) {
    Atalho a;
    a.id = idDe(k);
    // The text the desktop shows its user, for example "Sonopaine: Ctrl+F5".
    a.opcoes.insert(QStringLiteral("description"), QStringLiteral("Sonopaine: ") + a.id);
    a.opcoes.insert(QStringLiteral("preferred_trigger"), gatilhoPortal(k));
    atalhos.append(a);
  }
  const QString token = novoToken();
  pedido_ = caminhoPedido(token);
  bus_.connect(kServico, pedido_, kRequest, QStringLiteral("Response"), this, SLOT(teclasLigadas(uint, QVariantMap)));
  QDBusMessage m = QDBusMessage::createMethodCall(kServico, kCaminho, kInterface, QStringLiteral("BindShortcuts"));
  QVariantMap opcoes;
  opcoes.insert(QStringLiteral("handle_token"), token);
  // Session path, shortcuts, an empty parent-window string and the options, in that order.
  m << QVariant::fromValue(QDBusObjectPath(sessao_)) << QVariant::fromValue(atalhos) << QString() << opcoes;
  bus_.call(m, QDBus::NoBlock);
}

void PortalHotkeys::teclasLigadas(uint resposta, const QVariantMap& resultados) {
  bus_.disconnect(kServico, pedido_, kRequest, QStringLiteral("Response"), this,
                  SLOT(teclasLigadas(uint, QVariantMap)));
  pedido_.clear();
  if (resposta != 0) {
    emit emUso(teclas_);
    return;
  }
  // What the desktop bound; a key it left out does not work from outside.
  QList<Atalho> ligados;
  const QVariant v = resultados.value(QStringLiteral("shortcuts"));
  if (v.canConvert<QDBusArgument>()) v.value<QDBusArgument>() >> ligados;
  // Without a "shortcuts" result nothing is known to be missing, so nothing is reported.
  if (!v.isValid()) return;
  QList<QKeyCombination> fora;
  for (const QKeyCombination& k : std::as_const(teclas_)) {
    bool achou = false;
    // A key counts as bound only if its id is among those the desktop returned.
    for (const Atalho& a : std::as_const(ligados)) achou = achou || a.id == idDe(k);
    if (!achou) fora.append(k);
  }
  if (!fora.isEmpty()) emit emUso(fora);
}

void PortalHotkeys::ativada(const QDBusObjectPath& sessao, const QString& id, qulonglong, const QVariantMap&) {
  // Signals for other sessions, including closed ones, are ignored.
  if (sessao.path() != sessao_) return;
  for (const QKeyCombination& k : std::as_const(teclas_))
    if (idDe(k) == id) {
      emit acionada(k);
      return;
    }
}

}  // namespace sono::hotkeys
