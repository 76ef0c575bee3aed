#pragma once
// Global hotkeys on an X11 display: a passive key grab on the root window
// for each key, through a connection of our own (the program's windows may
// be on any platform, even none), with variants for NumLock and CapsLock so
// that the locks do not disable the keys. Held keys repeat without firing
// again. A grab another client holds (BadAccess) is told, not fatal.

#include <QHash>
#include <QSocketNotifier>
#include <QString>
#include <cstdint>

#include "platform/hotkeys/GlobalHotkeys.h"

struct xcb_connection_t;
struct _XCBKeySymbols;

namespace sono::hotkeys {

class X11Hotkeys : public GlobalHotkeys {
  Q_OBJECT
 public:
  // Connects to `display` (empty: $DISPLAY). Unavailable when it cannot.
  explicit X11Hotkeys(const QString& display = {}, QObject* parent = nullptr);
  ~X11Hotkeys() override;

  Disponibilidade disponibilidade() const override;
  void definir(const QList<QKeyCombination>& teclas) override;
  QList<QKeyCombination> definidas() const override { return teclas_; }

 private:
  struct Tomada {
    QKeyCombination tecla;
    std::uint8_t keycode = 0;
    std::uint16_t mods = 0;
  };
  void lerEventos();
  void soltarTodas();
  void lerTravas();
  bool conectada() const;

  xcb_connection_t* conexao_ = nullptr;
  _XCBKeySymbols* simbolos_ = nullptr;
  std::uint32_t raiz_ = 0;
  std::uint16_t travaNum_ = 0x10;  // Mod2 unless the keyboard says otherwise
  QSocketNotifier* leitor_ = nullptr;
  QList<QKeyCombination> teclas_;
  QList<Tomada> tomadas_;
  QHash<std::uint8_t, std::uint32_t> soltas_;  // keycode → time of its last release
};

}  // namespace sono::hotkeys
