/*
 * Grabs hotkeys on the root window through an XCB connection of its own. The constructor connects,
 * picks the screen and loads the key symbols. It then finds the NumLock modifier and watches the
 * socket with a QSocketNotifier. definir() releases old grabs, then grabs every keycode of every
 * key in four lock variants with checked requests and reports keys another client holds.
 * lerEventos() drains events, turns presses into acionada, skips auto-repeat and regrabs on
 * keyboard mapping changes. tomadas_ records the grabs, both for releasing them and for matching
 * presses.
 */
#include "platform/hotkeys/X11Hotkeys.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QTimer>
#include <cstdlib>

#include "platform/hotkeys/KeySymbols.h"

namespace sono::hotkeys {

namespace {

// The Num_Lock keysym, looked up to find which keycodes carry NumLock.
constexpr quint32 kNumLock = 0xff7f;
// The modifiers a hotkey is made of; the locks and the pointer buttons are
// not among them.
constexpr std::uint16_t kModificadores = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

}  // namespace

X11Hotkeys::X11Hotkeys(const QString& display, QObject* parent) : GlobalHotkeys(parent) {
  const QByteArray nome = display.toLocal8Bit();
  int tela = 0;
  // An empty name passes null so XCB uses $DISPLAY; tela receives the screen number.
  xcb_connection_t* c = xcb_connect(nome.isEmpty() ? nullptr : nome.constData(), &tela);
  // On failure conexao_ stays null: disponibilidade() reports SemDesktop and definir() only
  // records the keys.
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  // Advances to screen number tela; a number past the list leaves rem at zero.
  for (int i = 0; i < tela && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) {
    xcb_disconnect(c);
    return;
  }
  conexao_ = c;
  raiz_ = it.data->root;
  simbolos_ = xcb_key_symbols_alloc(c);
  lerTravas();
  // The UI thread reads the connection's events.
  leitor_ = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
  connect(leitor_, &QSocketNotifier::activated, this, &X11Hotkeys::lerEventos);
}

X11Hotkeys::~X11Hotkeys() {
  // leitor_ and simbolos_ exist only with a connection, so there is nothing to free without one.
  if (!conexao_) return;
  soltarTodas();
  delete leitor_;
  if (simbolos_) xcb_key_symbols_free(simbolos_);
  xcb_disconnect(conexao_);
}

bool X11Hotkeys::conectada() const { return conexao_ && !xcb_connection_has_error(conexao_); }

Disponibilidade X11Hotkeys::disponibilidade() const {
  return conectada() ? Disponibilidade::Disponivel : Disponibilidade::SemDesktop;
}

void X11Hotkeys::lerTravas() {
  // NumLock is whichever modifier the keyboard puts it on (Mod2 nearly
  // everywhere).
  xcb_keycode_t* numLock = xcb_key_symbols_get_keycode(simbolos_, kNumLock);
  xcb_get_modifier_mapping_reply_t* mapa =
      xcb_get_modifier_mapping_reply(conexao_, xcb_get_modifier_mapping(conexao_), nullptr);
  if (numLock && mapa) {
    const xcb_keycode_t* codigos = xcb_get_modifier_mapping_keycodes(mapa);
    const int porModificador = mapa->keycodes_per_modifier;
    const int total = xcb_get_modifier_mapping_keycodes_length(mapa);
    // The map has 8 rows of keycodes_per_modifier entries. With 2 per row, NumLock at index 8 is
    // row 4, so the mask is 1 << 4 = 0x10 (Mod2).
    for (int i = 0; i < total && i < 8 * porModificador; ++i) {
      if (codigos[i] == 0) continue;
      for (const xcb_keycode_t* n = numLock; *n != XCB_NO_SYMBOL; ++n)
        if (*n == codigos[i]) travaNum_ = std::uint16_t(1u << (i / porModificador));
    }
  }
  std::free(mapa);
  std::free(numLock);
}

void X11Hotkeys::soltarTodas() {
  // Without a live connection the grabs are only forgotten.
  if (!conectada()) {
    tomadas_.clear();
    return;
  }
  // Each grab was made in these four lock variants, so each is released in all four.
  const std::uint16_t travas[] = {0, XCB_MOD_MASK_LOCK, travaNum_, std::uint16_t(XCB_MOD_MASK_LOCK | travaNum_)};
  for (const Tomada& t : tomadas_)
    for (std::uint16_t v : travas) xcb_ungrab_key(conexao_, t.keycode, raiz_, t.mods | v);
  tomadas_.clear();
  xcb_flush(conexao_);
}

void X11Hotkeys::definir(const QList<QKeyCombination>& teclas) {
  soltarTodas();
  // Kept even without a connection, so definidas() reports what was asked.
  teclas_ = teclas;
  if (!conectada()) return;
  struct Pedido {
    QKeyCombination tecla;
    xcb_void_cookie_t cookie;
  };
  QList<Pedido> pedidos;
  const std::uint16_t travas[] = {0, XCB_MOD_MASK_LOCK, travaNum_, std::uint16_t(XCB_MOD_MASK_LOCK | travaNum_)};
  for (const QKeyCombination& tecla : teclas) {
    const quint32 keysym = keysymDe(tecla.key());
    // Keys with no keysym, or none on this keyboard, are skipped and not reported.
    if (!keysym) continue;
    xcb_keycode_t* codigos = xcb_key_symbols_get_keycode(simbolos_, keysym);
    if (!codigos) continue;
    const std::uint16_t mods = modificadoresX(tecla.keyboardModifiers());
    // One keysym may sit on several keycodes; each is grabbed and recorded once with the base
    // modifiers.
    for (const xcb_keycode_t* c = codigos; *c != XCB_NO_SYMBOL; ++c) {
      // No lock, CapsLock, NumLock and both, so a held lock does not stop the key.
      for (std::uint16_t v : travas)
        pedidos.append(
            {tecla, xcb_grab_key_checked(conexao_, 1, raiz_, mods | v, *c, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)});
      tomadas_.append({tecla, *c, mods});
    }
    std::free(codigos);
  }
  QList<QKeyCombination> tomadasPorOutro;
  // Checked only after every grab has been queued.
  for (const Pedido& p : pedidos) {
    if (xcb_generic_error_t* erro = xcb_request_check(conexao_, p.cookie)) {
      // One key may fail in several variants and keycodes but is reported once; errors other than
      // BadAccess are dropped.
      if (erro->error_code == XCB_ACCESS && !tomadasPorOutro.contains(p.tecla)) tomadasPorOutro.append(p.tecla);
      std::free(erro);
    }
  }
  // Waiting for the answers may have queued events the socket will not
  // announce again.
  QTimer::singleShot(0, this, &X11Hotkeys::lerEventos);
  if (!tomadasPorOutro.isEmpty()) emit emUso(tomadasPorOutro);
}

void X11Hotkeys::lerEventos() {
  if (!conexao_) return;
  while (xcb_generic_event_t* ev = xcb_poll_for_event(conexao_)) {
    // The high bit marks events sent by another client; it is masked off so they count alike.
    const std::uint8_t tipo = ev->response_type & 0x7f;
    if (tipo == XCB_KEY_PRESS) {
      const auto* k = reinterpret_cast<const xcb_key_press_event_t*>(ev);
      // Lock bits are removed, so a press with CapsLock on matches the base modifiers recorded.
      const std::uint16_t mods = k->state & kModificadores;
      for (const Tomada& t : std::as_const(tomadas_)) {
        if (t.keycode != k->detail || t.mods != mods) continue;
        // A held key: the server repeats it as a release and a press at the
        // same moment.
        const bool repeticao = soltas_.value(k->detail) == k->time;
        if (!repeticao) emit acionada(t.tecla);
        break;
      }
      // Forgotten after each press, so a stale release time cannot match a later press.
      soltas_.remove(k->detail);
    } else if (tipo == XCB_KEY_RELEASE) {
      const auto* k = reinterpret_cast<const xcb_key_release_event_t*>(ev);
      soltas_.insert(k->detail, k->time);
    } else if (tipo == XCB_MAPPING_NOTIFY) {
      // Another keyboard layout: the keys sit on other keycodes now.
      auto* m = reinterpret_cast<xcb_mapping_notify_event_t*>(ev);
      xcb_refresh_keyboard_mapping(simbolos_, m);
      // A pointer mapping change moves no keys.
      if (m->request != XCB_MAPPING_POINTER) {
        lerTravas();
        const QList<QKeyCombination> teclas = teclas_;
        // Freed here because continue skips the free below; definir() regrabs on the new keycodes.
        std::free(ev);
        definir(teclas);
        continue;
      }
    }
    std::free(ev);
  }
  if (xcb_connection_has_error(conexao_)) {
    // The display went away; the keys with it.
    qWarning("sono.hotkeys: the X display connection was lost; global hotkeys are off");
    // Disabled so a dead socket stops waking the loop; conectada() is now false, so later calls to
    // definir() only record the keys.
    leitor_->setEnabled(false);
    tomadas_.clear();
  }
}

}  // namespace sono::hotkeys
