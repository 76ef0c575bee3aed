#pragma once
// The seven steps of an update run, in the order they run, and the text the
// step list shows for each (Portuguese; the list is translated with the
// window). Nothing else numbers the steps.

#include <array>

namespace sono::update {

enum class Etapa {
  Conexao,
  Verificacao,
  Download,
  Descompactacao,
  Sistema,
  BancoDados,
  Finalizacao,
};

// What a step's item shows, by the index of its icon in the step list's
// image list (widgets::imagemEtapa draws them).
enum IconeEtapa { Pendente = 0, Feita = 1, Falhou = 2, EmAndamento = 3 };

inline constexpr int kEtapas = static_cast<int>(Etapa::Finalizacao) + 1;

// The step list's texts, by step.
inline constexpr std::array<const char*, kEtapas> kTextosEtapas = {
    "Estabelecendo a conexão",   "Verificando atualizações disponíveis",
    "Baixando atualizações",     "Descompactando arquivos",
    "Atualizando o Sistema",     "Atualizando banco de dados",
    "Finalizando a atualização",
};

constexpr int indice(Etapa e) { return static_cast<int>(e); }
constexpr const char* textoEtapa(Etapa e) { return kTextosEtapas[static_cast<std::size_t>(indice(e))]; }

}  // namespace sono::update
