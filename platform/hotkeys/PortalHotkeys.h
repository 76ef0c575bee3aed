#pragma once
// Global hotkeys through the desktop portal (org.freedesktop.portal
// .GlobalShortcuts, on the session bus), as a Wayland desktop offers them:
// a session is made, the keys are bound to it as shortcuts with their
// preferred triggers, and the desktop says when one is activated. The
// desktop may ask its user first, and may bind other keys than asked for.
// A new set of keys is bound in a new session; the same set again changes
// nothing, so the desktop does not ask again.

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QHash>
#include <QVariantMap>

#include "platform/hotkeys/GlobalHotkeys.h"

namespace sono::hotkeys {

class PortalHotkeys : public GlobalHotkeys {
  Q_OBJECT
 public:
  static inline const QString kServico = QStringLiteral("org.freedesktop.portal.Desktop");
  static inline const QString kCaminho = QStringLiteral("/org/freedesktop/portal/desktop");
  static inline const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

  // Whether `bus` has a portal with the GlobalShortcuts interface (asked
  // once, waiting at most `esperaMs`).
  static bool existe(const QDBusConnection& bus, int esperaMs = 2000);

  explicit PortalHotkeys(const QDBusConnection& bus, QObject* parent = nullptr);
  ~PortalHotkeys() override;

  Disponibilidade disponibilidade() const override { return Disponibilidade::Disponivel; }
  void definir(const QList<QKeyCombination>& teclas) override;
  QList<QKeyCombination> definidas() const override { return teclas_; }

  // The id a key is bound under ("Ctrl+F5").
  static QString idDe(QKeyCombination k);

 private slots:
  void sessaoCriada(uint resposta, const QVariantMap& resultados);
  void teclasLigadas(uint resposta, const QVariantMap& resultados);
  void ativada(const QDBusObjectPath& sessao, const QString& id, qulonglong momento, const QVariantMap& opcoes);

 private:
  // The object path of the request made with `token`, to be listened to
  // before the call is made.
  QString caminhoPedido(const QString& token) const;
  QString novoToken();
  void fecharSessao();
  void ligar();

  QDBusConnection bus_;
  QList<QKeyCombination> teclas_;
  QString sessao_;  // the session's object path; empty while there is none
  QString pedido_;  // the request being answered
  int contador_ = 0;
};

}  // namespace sono::hotkeys
