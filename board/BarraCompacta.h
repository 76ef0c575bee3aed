#pragma once
// Keeps the top bar's profile list usable on a narrow window (a studio's
// small touch screen): the bar's other panels give way one after another,
// in the order given, to their pictures alone, until the profile panel has
// its room again. A panel that gives way shows its captions as tooltips.

#include <QFrame>
#include <QList>
#include <QObject>
#include <functional>

namespace sono::board {

// Widths of one panel that can give way: with its captions, and without.
struct TPassoCompacto {
  int larguraCompleta = 0;
  int larguraCompacta = 0;
};

// How many of `passos`, from the first, must give way so that a bar of
// `largura`, of which `fixos` is taken by what never gives way, leaves
// `minimo` to the profile panel; all of them when even that is not enough.
int passosNecessarios(int largura, int fixos, const QList<TPassoCompacto>& passos, int minimo);

class TBarraCompacta : public QObject {
  Q_OBJECT
 public:
  // The profile panel must keep at least this much (its list a usable
  // width beside its caption).
  static constexpr int kMinimoPerfil = 245;

  // Over the bar `barra` (a horizontal layout), whose panel `perfil`
  // stretches.
  TBarraCompacta(QFrame* barra, QWidget* perfil);

  // `painel` gives way after those added before it: `compactar(true)`
  // leaves it `larguraCompacta` wide, `compactar(false)` brings it back.
  void adicionar(QFrame* painel, int larguraCompacta, std::function<void(bool compacto)> compactar);
  // A panel that sizes itself and may be hidden (a mark): it gives way after
  // those added before it, and counts only while shown.
  void adicionarVariavel(QWidget* painel, std::function<int(bool compacto)> largura,
                         std::function<void(bool compacto)> compactar);

  // How many panels have given way.
  int compactos() const { return compactos_; }

  // Tooltips of the caption of a button whose caption is out of sight
  // (a check box narrowed to its box): its own text, in the present language.
  static void dicaDoTexto(QWidget* botao, bool ligada);

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  struct Painel {
    QWidget* painel;
    TPassoCompacto larguras;
    std::function<void(bool)> compactar;
    // Null for a panel of a fixed width (set here); else its width then.
    std::function<int(bool)> largura;
  };
  void ajustar();

  QFrame* barra_;
  QWidget* perfil_;
  QList<Painel> paineis_;
  int compactos_ = 0;
  bool ajustando_ = false;
};

}  // namespace sono::board
