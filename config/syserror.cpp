/*
 * Turns an errno value into a short Portuguese reason for use in messages: the common file, folder
 * and disk errors get fixed wording, and any other number falls back to the C library's text.
 */
#include "config/syserror.h"

#include <cerrno>
#include <cstring>

namespace tcese {

std::string systemReason(int errorNumber) {
    switch (errorNumber) {
        case ENOSPC:
            return "disco cheio";
        case EDQUOT:
            return "cota de disco excedida";
        case EACCES:
        case EPERM:
            return "permissão negada";
        case EROFS:
            return "disco somente para leitura";
        case EISDIR:
            return "é uma pasta, não um arquivo";
        case ENOTDIR:
            return "parte do caminho é um arquivo, não uma pasta";
        case ENOENT:
            return "arquivo ou pasta não existe";
        case EEXIST:
            return "já existe um arquivo com esse nome";
        case ENAMETOOLONG:
            return "nome longo demais";
        case ELOOP:
            return "laço de links simbólicos";
        case EIO:
            return "erro de entrada e saída no disco";
        // Unlisted numbers use strerror, whose wording and language come from the C library and
        // its locale, not from this table.
        default:
            return std::strerror(errorNumber);
    }
}

}  // namespace tcese
