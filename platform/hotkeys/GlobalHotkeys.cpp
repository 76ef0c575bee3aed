#include "platform/hotkeys/GlobalHotkeys.h"

#include "platform/hotkeys/PortalHotkeys.h"
#include "platform/hotkeys/X11Hotkeys.h"

namespace sono::hotkeys {

namespace {

// No desktop service to ask: nothing is taken, and the reason is kept.
class SemHotkeys : public GlobalHotkeys {
 public:
  SemHotkeys(Disponibilidade motivo, QObject* parent) : GlobalHotkeys(parent), motivo_(motivo) {}
  Disponibilidade disponibilidade() const override { return motivo_; }
  void definir(const QList<QKeyCombination>&) override {}
  QList<QKeyCombination> definidas() const override { return {}; }

 private:
  Disponibilidade motivo_;
};

}  // namespace

std::unique_ptr<GlobalHotkeys> criarGlobalHotkeys(QObject* parent) {
  // On a Wayland desktop an X11 grab sees only the keys typed into X11
  // windows: useless there, so the portal or nothing.
  const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
                       !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  if (wayland) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (PortalHotkeys::existe(bus)) return std::make_unique<PortalHotkeys>(bus, parent);
    return std::make_unique<SemHotkeys>(Disponibilidade::WaylandSemPortal, parent);
  }
  if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
    auto x = std::make_unique<X11Hotkeys>(QString(), parent);
    if (x->disponibilidade() == Disponibilidade::Disponivel) return x;
  }
  return std::make_unique<SemHotkeys>(Disponibilidade::SemDesktop, parent);
}

}  // namespace sono::hotkeys
