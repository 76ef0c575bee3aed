#pragma once
// Hotkeys that fire while another program has the keyboard focus (the
// playout software, a browser). On an X11 desktop they are key grabs on the
// root window; on a Wayland desktop they go through the desktop portal's
// GlobalShortcuts interface, when the desktop offers it. Every signal and
// method belongs to the UI thread.

#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <memory>

namespace sono::hotkeys {

enum class Disponibilidade {
  Disponivel,
  SemDesktop,        // no X display and no Wayland desktop
  WaylandSemPortal,  // a Wayland desktop without the GlobalShortcuts portal
};

class GlobalHotkeys : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  virtual Disponibilidade disponibilidade() const = 0;

  // Takes exactly `teclas` for the whole desktop, letting go of any other
  // key taken before. Keys another program holds are told through emUso
  // (at once on X11, when the desktop answers with the portal); they still
  // work while this program's window is active.
  virtual void definir(const QList<QKeyCombination>& teclas) = 0;
  // The keys taken now.
  virtual QList<QKeyCombination> definidas() const = 0;

 signals:
  // One of the keys was pressed.
  void acionada(QKeyCombination tecla);
  // Keys of the last definir() that another program holds.
  void emUso(const QList<QKeyCombination>& teclas);
};

// The service of the desktop this program runs on (an unavailable one when
// there is none).
std::unique_ptr<GlobalHotkeys> criarGlobalHotkeys(QObject* parent = nullptr);

}  // namespace sono::hotkeys
