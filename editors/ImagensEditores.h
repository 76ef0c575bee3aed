#pragma once
// The small pictures of the editor windows' buttons, drawn here.

#include <QPixmap>

namespace sono::editors {

// "Verificar Atualizações": a globe with a circling arrow, 16 × 16.
QPixmap imagemAtualizacao();

}  // namespace sono::editors
