#pragma once

#include <stdexcept>

// Raised by CriaThreadLeitura when the set-up failed and the worker has shown its own message
// (or none, for a silent abort). paraEstacao: the station goes back to its stopped state, as when
// the line's controller cannot be reached; otherwise the window stays as it was.
class CriacaoThreadAbortada : public std::runtime_error {
public:
    explicit CriacaoThreadAbortada(const char *motivo, bool paraEstacao = false)
        : std::runtime_error(motivo), paraEstacao_(paraEstacao)
    {
    }
    bool paraEstacao() const { return paraEstacao_; }

private:
    bool paraEstacao_;
};
