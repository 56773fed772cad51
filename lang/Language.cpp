// SPDX-License-Identifier: GPL-3.0-or-later
#include "Language.h"

#include "FileErrors.h"

#include <cerrno>
#include <utility>

namespace {

// One row of the text table: the section and key that name the text in a language file, and the
// Spanish text used when nothing else supplies one. Rows are reached only by position, so row i
// must belong to the Text value i; KeyOf, MessageEntry, GetDefaultLanguage and MessageText all
// rely on that order.
struct Entry {
    // Section and key as C strings; MessageEntry only matches rows whose section is "MESSAGES".
    LanguageKey key;
    // Points at a UTF-16 literal with static storage, so the table holds no QString and can be
    // constexpr; a QString is built from it each time a default is needed.
    const char16_t* defaultText;
};

// Section, key and Spanish default of every entry, in the order of the table.
constexpr Entry Entries[LanguageEntryCount] = {
    {{"frmTolvane", "CAPTION"}, u"Convertidor SMP <-> MP3"},
    {{"gbSingleFile", "CAPTION"}, u"Convertir un solo archivo"},
    {{"btnConvertSingle", "CAPTION"}, u"Convertir"},
    {{"lblSOrigen", "CAPTION"}, u"Origen:"},
    {{"gbConvertBatch", "CAPTION"}, u"Convertir todos los archivos de un directorio"},
    {{"lblBOrigen", "CAPTION"}, u"Origen:"},
    {{"btnBatchConvert", "CAPTION"}, u"Convertir"},
    {{"chkNormalizar", "CAPTION"}, u"Normalizar"},
    {{"mnuConfig", "CAPTION"}, u"Configuración"},
    {{"mnuChangeKey", "CAPTION"}, u"Cambiar clave de encriptación"},
    {{"frmKey", "CAPTION"}, u"Cambiar llave"},
    {{"frmKey_btnOK", "CAPTION"}, u"Aceptar"},
    {{"frmKey_btnCancel", "CAPTION"}, u"Cancelar"},
    {{"frmKey_gbRotate", "CAPTION"}, u"Rotar bits"},
    {{"frmKey_gbXORkey", "CAPTION"}, u"Clave XOR"},
    {{"frmKey_lblTimes", "CAPTION"}, u"Veces"},
    {{"frmKey_lblTime", "CAPTION"}, u"Momento"},
    {{"frmKey_rgRotate_disabled", "CAPTION"}, u"Deshabilitado"},
    {{"frmKey_rgRotate_right", "CAPTION"}, u"Derecha"},
    {{"frmKey_rgRotate_left", "CAPTION"}, u"Izquierda"},
    {{"frmKey_cboTime_beforeXOR", "CAPTION"}, u"Antes de XOR"},
    {{"frmKey_cboTime_afterXOR", "CAPTION"}, u"Después de XOR"},
    {{"frmKey_SaveToFile", "CAPTION"}, u"Guardar llave como"},
    {{"frmKey_LoadFromFile", "CAPTION"}, u"Cargar llave"},
    {{"mnuChangelanguage", "CAPTION"}, u"Cambiar idioma"},
    {{"MESSAGES", "FILE_NOT_FOUND"}, u"No se encuentra el archivo: %s."},
    {{"MESSAGES", "SOURCE_DIR_NOT_FOUND"}, u"No existe el directorio origen."},
    {{"MESSAGES", "CONVERTION_TYPE_NOT_SELECTED"}, u"No se ha seleccionado el tipo de conversión."},
    {{"MESSAGES", "REPLACE_FILES_WARNING"},
     u"Este proceso reemplazará los archivos %s que puedan existir en el mismo directorio en que se encuentran los "
     u"archivos origen.\r\n¿Aún así desea continuar?"},
    {{"MESSAGES", "FILES_OF_TYPE_NOT_FOUND"}, u"No se encontraron archivos %s a convertir."},
    {{"MESSAGES", "CONVERTING_FILES"}, u"Convirtiendo archivos ..."},
    {{"MESSAGES", "PLEASE_WAIT"}, u"Por favor espere ..."},
    {{"MESSAGES", "CONVERTION_CANCELLED"}, u"Se cancelo el proceso, no todos los archivos fueron convertidos."},
    {{"MESSAGES", "CONVERSION_ENDED"}, u"La conversión ha terminado."},
    {{"MESSAGES", "SELECTED_FILE_DONT_EXISTS"}, u"El archivo seleccionado no existe."},
    {{"MESSAGES", "CONVERT"}, u"Convertir"},
    {{"MESSAGES", "CONVERT_TO"}, u"Convertir a %s"},
    {{"MESSAGES", "CONVERTING_FILE"}, u"Convirtiendo archivo ..."},
    {{"MESSAGES", "OVERWRITE_PROMPT"},
     u"El archivo destino ya existe, si continua se sobreescribirá su contenido.\r\n¿Aún así desea continuar?"},
    {{"MESSAGES", "COULD_NOT_CREATE_STREAM"}, u"No fué posible crear el stream (%s)"},
    {{"MESSAGES", "COULD_NOT_PLAY_FILE"}, u"No se le pudo dar play (%s)"},
    {{"CAPTION", "NORMALIZE_BEFORE"}, u"Normalizar mp3 antes de convertirlo"},
    {{"CAPTION", "NORMALIZE_AFTER"}, u"Normalizar mp3 resultante."},
    {{"CAPTION", "ENCRYPT"}, u"Encriptar (.mp3 -> .smp)"},
    {{"CAPTION", "DECRYPT"}, u"Desencriptar (.smp -> .mp3)"},
    {{"HINT", "PLAY"}, u"Reproducir"},
    {{"HINT", "STOP"}, u"Detener"},
    {{"HINT", "BROWSE_FILE"}, u"Elegir el archivo"},
    {{"HINT", "BROWSE_DIRECTORY"}, u"Elegir el directorio"},
    {{"HINT", "SAVE_KEY"}, u"Guardar la llave en un archivo"},
    {{"HINT", "LOAD_KEY"}, u"Cargar la llave de un archivo"},
    {{"MESSAGES", "NOT_MP3_RESULT"}, u"El archivo resultante no parece MP3; ¿fue encriptado con otra clave?"},
    {{"MESSAGES", "NOT_MP3_SOURCE"}, u"El archivo origen no parece MP3; ¿ya está encriptado?"},
    {{"MESSAGES", "NOT_MP3_RESULTS"},
     u"Archivos resultantes que no parecen MP3: %s. ¿Fueron encriptados con otra clave?"},
    {{"MESSAGES", "NOT_MP3_SOURCES"}, u"Archivos origen que no parecen MP3: %s. ¿Ya están encriptados?"},
    {{"MESSAGES", "VIEW_LEFT_MOUNTED"},
     u"Sigue montada ahí una vista cuyo programa terminó sin desmontarla; \"%s\" la quita."},
    {{"MESSAGES", "KEPT_KEYS"}, u"Al cambiar la llave, la anterior se conserva en %s"},
    {{"MESSAGES", "KEY_NOT_LOADED"},
     u"No se pudo cargar la llave %s:\r\n%s\r\nSin llave no se convierte ningún archivo ni se reproduce ningún .smp. "
     u"Elija una llave en Configuración > Cambiar clave de encriptación, o corrija el archivo."},
    {{"MESSAGES", "KEY_TOO_LONG"}, u"La llave de %s pasa de %s caracteres; no se guarda ni se usa cortada."},
    {{"MESSAGES", "KEY_FILE_LINE"}, u"%s, línea %s: %s"},
    {{"MESSAGES", "LANGUAGE_FILE_UNUSABLE"}, u"No se pudo usar el archivo de idioma %s: %s"},
    {{"MESSAGES", "LANGUAGE_FILE_NO_TEXTS"}, u"no contiene ningún texto del idioma"},
    {{"MESSAGES", "CLI_MISSING_COMMAND"}, u"falta el comando"},
    {{"MESSAGES", "CLI_UNKNOWN_COMMAND"}, u"comando desconocido '%s'"},
    {{"MESSAGES", "CLI_UNKNOWN_OPTION"}, u"opción desconocida '%s'"},
    {{"MESSAGES", "CLI_UNKNOWN_LEADING_OPTION"}, u"opción desconocida '%s' antes del comando"},
    {{"MESSAGES", "CLI_OPTION_TAKES_NO_VALUE"}, u"la opción '%s' no lleva valor"},
    {{"MESSAGES", "CLI_OPTION_NEEDS_VALUE"}, u"la opción '%s' necesita un valor"},
    {{"MESSAGES", "CLI_MISSING_OPERAND"}, u"falta un operando"},
    {{"MESSAGES", "CLI_EXTRA_OPERAND"}, u"operando de más '%s'"},
    {{"MESSAGES", "CLI_INVALID_TARGET"}, u"--to lleva smp o mp3, no '%s'"},
    {{"MESSAGES", "CLI_INVALID_DEVICE"}, u"dispositivo no válido '%s'"},
    {{"MESSAGES", "CLI_SKIPPED_NOT_REGULAR"}, u"No es un archivo regular; se omite."},
    {{"MESSAGES", "CLI_DESTINATIONS_EXIST"},
     u"Estos archivos ya existen: %s. No se convirtió nada; --force los reemplaza."},
    {{"MESSAGES", "CLI_AND_MORE"}, u"%s y %s más"},
    {{"MESSAGES", "CLI_LOOKS_LIKE_MP3"}, u"parece MP3"},
    {{"MESSAGES", "CLI_DOES_NOT_LOOK_LIKE_MP3"}, u"no parece MP3"},
    {{"MESSAGES", "CLI_CANNOT_TELL_MP3"}, u"no se puede saber si es MP3 (muy corto o dañado)"},
    {{"MESSAGES", "CLI_NO_KEY_FITS"}, u"ninguna clave lo desencripta en MP3"},
    {{"MESSAGES", "CLI_KEYS_FIT"}, u"lo desencripta en MP3: %s"},
    {{"MESSAGES", "CLI_KEYS_CANNOT_TELL"}, u"no se puede saber si lo desencripta en MP3: %s"},
    {{"MESSAGES", "CLI_NOT_WRITTEN_STRICT"}, u"No se escribió (--strict)."},
    {{"MESSAGES", "CLI_NOT_MP3_COUNT"}, u"Archivos que no parecen MP3: %s."},
    {{"MESSAGES", "CLI_NOT_MP3_NOT_WRITTEN_COUNT"}, u"Archivos que no parecen MP3 y no se escribieron: %s."},
    {{"MESSAGES", "CLI_MOUNT_UNSCRAMBLED"},
     u"\"%s\" se muestra desencriptado en \"%s\" hasta Ctrl-C o \"fusermount3 -u %s\"."},
    {{"MESSAGES", "CLI_MOUNT_SCRAMBLED"},
     u"\"%s\" se muestra encriptado en \"%s\" hasta Ctrl-C o \"fusermount3 -u %s\"."},
    {{"MESSAGES", "CLI_NOT_LEVELLED"}, u"No se normalizó: %s"},
    {{"MESSAGES", "CLI_WRONG_KEY"}, u"(¿clave equivocada?)"},
    {{"MESSAGES", "CLI_STDOUT_FAILED"}, u"No se puede escribir en la salida estándar. %s"},
    {{"MESSAGES", "CLI_REKEY_NOT_FITTING"}, u"la clave anterior no lo desencripta en MP3; se deja como está"},
    {{"MESSAGES", "CLI_REKEY_SUMMARY"},
     u"Reencriptados: %s. Ya hechos: %s. No encajan con la clave anterior: %s. Fallidos: %s."},
    {{"MESSAGES", "CLI_NO_KEPT_KEY"}, u"No hay ninguna llave conservada en %s; indique la clave anterior con --from."},
    {{"MESSAGES", "CANNOT_OPEN_FILE"}, u"Cannot open file \"%s\". %s"},
    {{"MESSAGES", "CANNOT_CREATE_FILE"}, u"Cannot create file \"%s\". %s"},
    {{"MESSAGES", "CANNOT_READ_FILE"}, u"Cannot read file \"%s\". %s"},
    {{"MESSAGES", "CANNOT_WRITE_FILE"}, u"Cannot write file \"%s\". %s"},
    {{"MESSAGES", "NOT_A_REGULAR_FILE"}, u"No es un archivo regular."},
    {{"MESSAGES", "UNABLE_TO_WRITE"}, u"Unable to write to %s. %s"},
    {{"MESSAGES", "NOT_AN_INTEGER"}, u"'%s' is not a valid integer value."},
    {{"MESSAGES", "CANNOT_CREATE_FOLDER"}, u"No se puede crear la carpeta. %s"},
    {{"MESSAGES", "CANNOT_WRITE_FOLDER"}, u"No se puede escribir en la carpeta. %s"},
    {{"MESSAGES", "FILE_TOO_LARGE"}, u"El archivo ocupa más de %s MiB."},
    {{"MESSAGES", "SHARED_DESTINATION"}, u"\"%s\" y \"%s\" se convertirían ambos en \"%s\". No se convirtió nada."},
    {{"MESSAGES", "KEY_VALUE_MISSING"}, u"El archivo de clave no tiene el valor %s en su sección [%s]."},
    {{"MESSAGES", "CANNOT_OPEN_FOLDER"}, u"No se puede abrir la carpeta. %s"},
    {{"MESSAGES", "CANNOT_MOUNT"}, u"No se puede montar aquí. %s"},
    {{"MESSAGES", "MOUNT_POINT_NOT_EMPTY"}, u"No se puede montar aquí: la carpeta no está vacía."},
    {{"MESSAGES", "MOUNT_POINT_INSIDE"}, u"No se puede montar aquí: está dentro de la carpeta que mostraría."},
    {{"MESSAGES", "FUSE_UNAVAILABLE"}, u"FUSE no está disponible en esta máquina. %s"},
    {{"MESSAGES", "CANNOT_UNMOUNT"},
     u"No se pudo desmontar. La vista quedó separada; los programas que aún la leen pierden sus archivos."},
    {{"MESSAGES", "GAIN_READ_ONLY"}, u"Es de solo lectura; no fue posible normalizarlo."},
    {{"MESSAGES", "GAIN_NO_PROGRAM_FOR_TYPE"}, u"No hay programa de normalización para este tipo de archivo."},
    {{"MESSAGES", "GAIN_PROGRAM_MISSING"}, u"No se encuentra el programa de normalización (%s)."},
    {{"MESSAGES", "GAIN_NOT_STARTED"}, u"No se pudo ejecutar el programa de normalización."},
    {{"MESSAGES", "GAIN_ENDED_ABNORMALLY"}, u"%s terminó de forma anormal."},
    {{"MESSAGES", "GAIN_EXIT_STATUS"}, u"%s terminó con el estado de salida %s."},
    {{"MESSAGES", "GAIN_ARGUMENT"}, u"No se puede pasar el archivo al programa de normalización. %s"},
    {{"MESSAGES", "GAIN_DAMAGED"}, u"%s no dejó el mismo audio MP3; el archivo quedó como estaba."},
    {{"MESSAGES", "GAIN_HARD_LINKS"}, u"Tiene otros enlaces duros; no se normalizó para no separarlos."},
    {{"MESSAGES", "AUDIO_ERROR_UNKNOWN"}, u"some other mystery problem"},
    {{"MESSAGES", "AUDIO_ERROR_0"}, u"all is OK"},
    {{"MESSAGES", "AUDIO_ERROR_1"}, u"memory error"},
    {{"MESSAGES", "AUDIO_ERROR_2"}, u"can't open the file"},
    {{"MESSAGES", "AUDIO_ERROR_3"}, u"can't find a free sound driver"},
    {{"MESSAGES", "AUDIO_ERROR_4"}, u"the sample buffer was lost"},
    {{"MESSAGES", "AUDIO_ERROR_5"}, u"invalid handle"},
    {{"MESSAGES", "AUDIO_ERROR_6"}, u"unsupported sample format"},
    {{"MESSAGES", "AUDIO_ERROR_7"}, u"invalid position"},
    {{"MESSAGES", "AUDIO_ERROR_8"}, u"BASS_Init has not been successfully called"},
    {{"MESSAGES", "AUDIO_ERROR_9"}, u"BASS_Start has not been successfully called"},
    {{"MESSAGES", "AUDIO_ERROR_14"}, u"already initialized/paused/whatever"},
    {{"MESSAGES", "AUDIO_ERROR_18"}, u"can't get a free channel"},
    {{"MESSAGES", "AUDIO_ERROR_19"}, u"an illegal type was specified"},
    {{"MESSAGES", "AUDIO_ERROR_20"}, u"an illegal parameter was specified"},
    {{"MESSAGES", "AUDIO_ERROR_21"}, u"no 3D support"},
    {{"MESSAGES", "AUDIO_ERROR_22"}, u"no EAX support"},
    {{"MESSAGES", "AUDIO_ERROR_23"}, u"illegal device number"},
    {{"MESSAGES", "AUDIO_ERROR_24"}, u"not playing"},
    {{"MESSAGES", "AUDIO_ERROR_25"}, u"illegal sample rate"},
    {{"MESSAGES", "AUDIO_ERROR_27"}, u"the stream is not a file stream"},
    {{"MESSAGES", "AUDIO_ERROR_29"}, u"no hardware voices available"},
    {{"MESSAGES", "AUDIO_ERROR_31"}, u"the MOD music has no sequence data"},
    {{"MESSAGES", "AUDIO_ERROR_32"}, u"no internet connection could be opened"},
    {{"MESSAGES", "AUDIO_ERROR_33"}, u"couldn't create the file"},
    {{"MESSAGES", "AUDIO_ERROR_34"}, u"effects are not available"},
    {{"MESSAGES", "AUDIO_ERROR_37"}, u"requested data is not available"},
    {{"MESSAGES", "AUDIO_ERROR_38"}, u"the channel is/isn't a \"decoding channel\""},
    {{"MESSAGES", "AUDIO_ERROR_39"}, u"a sufficient DirectX version is not installed"},
    {{"MESSAGES", "AUDIO_ERROR_40"}, u"connection timedout"},
    {{"MESSAGES", "AUDIO_ERROR_41"}, u"unsupported file format"},
    {{"MESSAGES", "AUDIO_ERROR_42"}, u"unavailable speaker"},
    {{"MESSAGES", "AUDIO_ERROR_43"}, u"invalid BASS version (used by add-ons)"},
    {{"MESSAGES", "AUDIO_ERROR_44"}, u"codec is not available/supported"},
    {{"MESSAGES", "AUDIO_ERROR_45"}, u"the channel/file has ended"},
    {{"MESSAGES", "AUDIO_ERROR_46"}, u"the device is busy"},
    {{"MESSAGES", "LEVELLING_FILES"}, u"Nivelando volumen ..."},
    {{"MESSAGES", "BAD_JOBS"}, u"--jobs necesita un número entero de 1 o más, no '%s'"},
    {{"MESSAGES", "PROGRESS_CANCEL"}, u"Cancelar"},
    {{"MESSAGES", "FILTER_SUPPORTED_FILES"}, u"Archivos soportados (.smp y .mp3)"},
    {{"MESSAGES", "FILTER_MP3_FILES"}, u"Archivos .mp3"},
    {{"MESSAGES", "FILTER_SMP_FILES"}, u"Archivos .smp"},
    {{"MESSAGES", "FILTER_LANGUAGE_FILES"}, u"Archivos de idioma"},
    {{"MESSAGES", "CHOOSE_LANGUAGE"}, u"Elegir el idioma"},
    {{"MESSAGES", "REPLACE_FILES_COUNT"}, u"Ya existen %s archivos %s que se reemplazarían."},
    {{"MESSAGES", "LEVELLING_REWRITES_SOURCES"}, u"Al normalizar se reescriben los archivos MP3 origen."},
    {{"MESSAGES", "CLI_TRY_HELP"}, u"Pruebe '%s --help'."},
    {{"MESSAGES", "SYSTEM_ENOENT"}, u"No existe el archivo o el directorio"},
    {{"MESSAGES", "SYSTEM_EACCES"}, u"Permiso denegado"},
    {{"MESSAGES", "SYSTEM_EPERM"}, u"Operación no permitida"},
    {{"MESSAGES", "SYSTEM_ENOSPC"}, u"No queda espacio en el dispositivo"},
    {{"MESSAGES", "SYSTEM_EROFS"}, u"Sistema de archivos de solo lectura"},
    {{"MESSAGES", "SYSTEM_EEXIST"}, u"El archivo ya existe"},
    {{"MESSAGES", "SYSTEM_EISDIR"}, u"Es un directorio"},
    {{"MESSAGES", "SYSTEM_ENOTDIR"}, u"No es un directorio"},
    {{"MESSAGES", "SYSTEM_EBUSY"}, u"Dispositivo o recurso ocupado"},
    {{"MESSAGES", "SYSTEM_EIO"}, u"Error de entrada/salida"},
    {{"MESSAGES", "SYSTEM_EMLINK"}, u"Demasiados enlaces"},
    {{"MESSAGES", "SYSTEM_ENAMETOOLONG"}, u"Nombre de archivo demasiado largo"},
    {{"MESSAGES", "NOT_DURABLE"},
     u"El archivo \"%s\" se escribió, pero podría no sobrevivir a un corte de energía. %s"},
    {{"MESSAGES", "KEYS_FOLDER_NOT_PRIVATE"},
     u"La carpeta no es solo suya (es de otro usuario u otros pueden escribir en ella); no se guarda ninguna "
     u"llave ahí y la llave no se cambió."},
    {{"MESSAGES", "KEY_ITEM_TOO_LARGE"}, u"'%s' pasa de 255: cada número de la llave va de 0 a 255."},
    {{"MESSAGES", "KEY_CHANGES_NOTHING_PROMPT"},
     u"Esta llave no cambia nada: los archivos .smp serían iguales a sus MP3.\r\n¿Guardarla de todos modos?"},
    {{"MESSAGES", "KEY_CHANGES_NOTHING"},
     u"La llave en uso no cambia nada: los archivos .smp quedan iguales a sus MP3."},
    {{"MESSAGES", "KEY_FITS"}, u"La llave %s sí lo desencripta en MP3."},
    {{"MESSAGES", "CLI_USE_KEY"}, u"Para usarla: %s"},
    {{"MESSAGES", "CLI_IS_A_FOLDER"}, u"es una carpeta; batch convierte los archivos de una carpeta."},
    {{"MESSAGES", "NO_AUDIO_OUTPUT"},
     u"No hay salida de sonido: no se encontró un servidor de sonido ni un dispositivo de audio."},
    {{"MESSAGES", "SYNC_KEY_CHANGED"},
     u"La llave cambió desde la última sincronización de \"%s\" y %s archivos .smp de la sincronización están "
     u"encriptados con otra llave. No se convirtió nada: reencríptelos con 'tolvane-cli rekey' o conviértalo todo de "
     u"nuevo con --force."},
    {{"MESSAGES", "SYNC_PROGRESS"}, u"Archivos %s/%s, %s/%s, quedan %s"},
    {{"MESSAGES", "CLI_SYNC_WOULD_MAKE"}, u"se convertiría en \"%s\""},
    {{"MESSAGES", "CLI_SYNC_WOULD_DELETE"}, u"se borraría: su origen ya no existe"},
    {{"MESSAGES", "CLI_SYNC_SUMMARY"}, u"Convertidos: %s. Al día: %s. Borrados: %s. Fallidos: %s."},
    {{"MESSAGES", "CLI_SYNC_PLAN_SUMMARY"}, u"Por convertir: %s. Al día: %s. Por borrar: %s."},
};

} // namespace

// Uses the enum value as the row index, so the Text at position 0 yields {"frmTolvane",
// "CAPTION"}. The value must be below LanguageEntryCount.
LanguageKey KeyOf(Text entry) {
    return Entries[static_cast<int>(entry)].key;
}

// Maps a message key name to its Text by a linear scan, comparing byte strings with qstrcmp. Only
// rows of the "MESSAGES" section can match, so a key that exists only under another section, such
// as "ENCRYPT" under "CAPTION", gives no value. The first matching row wins, and its position is
// cast back to the enum.
std::optional<Text> MessageEntry(const char* key) {
    // LanguageEntryCount bounds the scan, the same count that sizes the table.
    for (int i = 0; i < LanguageEntryCount; ++i)
        if (qstrcmp(Entries[i].key.Section, "MESSAGES") == 0 && qstrcmp(Entries[i].key.Key, key) == 0)
            return static_cast<Text>(i);
    // Unknown keys, including ones AudioErrorReason builds from codes without a row, end here, and
    // callers then fall back to text they already have.
    return std::nullopt;
}

// Turns an errno value into a sentence in the current language when it is one of the twelve codes
// listed; any other value is described by FileErrorCause instead.
QString SystemReason(int error) {
    // Each errno constant pairs with the MESSAGES row of the same suffix, e.g. ENOSPC with
    // SYSTEM_ENOSPC.
    static constexpr std::pair<int, Text> Reasons[] = {
        {ENOENT, Text::SYSTEM_ENOENT}, {EACCES, Text::SYSTEM_EACCES},   {EPERM, Text::SYSTEM_EPERM},
        {ENOSPC, Text::SYSTEM_ENOSPC}, {EROFS, Text::SYSTEM_EROFS},     {EEXIST, Text::SYSTEM_EEXIST},
        {EISDIR, Text::SYSTEM_EISDIR}, {ENOTDIR, Text::SYSTEM_ENOTDIR}, {EBUSY, Text::SYSTEM_EBUSY},
        {EIO, Text::SYSTEM_EIO},       {EMLINK, Text::SYSTEM_EMLINK},   {ENAMETOOLONG, Text::SYSTEM_ENAMETOOLONG},
    };
    // The first pair whose number matches wins; its text comes through MessageText, so a loaded
    // language file can replace it.
    for (const auto& [number, entry] : Reasons)
        if (number == error)
            return MessageText(entry);
    return FileErrorCause(error);
}

// Describes an audio layer error code in the current language. -1 has its own row,
// AUDIO_ERROR_UNKNOWN; other codes look up "AUDIO_ERROR_" followed by the decimal number, so 41
// finds AUDIO_ERROR_41, while a code without a row, such as 10, finds nothing.
QString AudioErrorReason(int code) {
    // The key is built as bytes because MessageEntry compares C strings; for -1 no number is
    // appended, since "AUDIO_ERROR_-1" has no row.
    const QByteArray key = code == -1 ? QByteArray("AUDIO_ERROR_UNKNOWN") : "AUDIO_ERROR_" + QByteArray::number(code);
    // Codes below -1 skip the lookup altogether; they and codes without a row both end with the
    // fixed English word "Unknown", which no language file can change.
    const std::optional<Text> entry = code < -1 ? std::nullopt : MessageEntry(key.constData());
    return entry ? MessageText(*entry) : QStringLiteral("Unknown");
}

// Builds the shown text of an error from its ErrorEntry, or returns the given text unchanged when
// the entry has no key or names one outside MESSAGES. The arguments fill the message's "%s" places
// in order, and a nonzero errno adds its SystemReason as the last one: CANNOT_OPEN_FILE with
// arguments {path} and error ENOENT fills "Cannot open file \"%s\". %s" with the path and then the
// translated ENOENT reason.
QString MessageOf(const QString& text, const ErrorEntry& entry) {
    // A null key skips the search; a key from another section is treated the same as an unknown
    // one.
    const std::optional<Text> found = entry.key ? MessageEntry(entry.key) : std::nullopt;
    if (!found)
        return text;
    QStringList arguments = entry.arguments;
    // Appended after the caller's arguments, so a message meant to carry a system reason must have
    // it as its last "%s".
    if (entry.error != 0)
        arguments.append(SystemReason(entry.error));
    // FormatText throws AppError when the translated text has more "%s" than there are arguments
    // or any other '%' form, so a language file whose text adds a "%s" makes this call throw;
    // leftover arguments are ignored.
    const QString message = FormatText(MessageText(*found), arguments);
    // A non-empty file name goes in front with ": ", giving e.g. "song.smp: " followed by the
    // message.
    return entry.file.isEmpty() ? message : entry.file + QStringLiteral(": ") + message;
}

// The error's own text is the fallback, used as it stands when its entry has no MESSAGES key.
QString MessageOf(const AppError& error) {
    return MessageOf(error.text(), error.entry());
}

// The one language every MessageText call reads, a function-local static built on the first call.
// It is returned by reference, so whatever is written through it is seen by every later lookup.
TLanguage& CurrentLanguage() {
    static TLanguage language;
    return language;
}

// Overwrites each of the LanguageEntryCount texts of the given language with the table's Spanish
// default, in table order, so Texts[i] belongs to the Text whose value is i; earlier contents are
// lost.
void GetDefaultLanguage(TLanguage& language) {
    // fromUtf16 copies the literal up to its terminating zero into a new QString.
    for (int i = 0; i < LanguageEntryCount; ++i)
        language.Texts[i] = QString::fromUtf16(Entries[i].defaultText);
}

// Reads the text from the current language and falls back to the table's Spanish default when that
// text is empty, so an entry missing from a loaded language file still shows something. A text set
// to empty on purpose therefore also shows the default.
QString MessageText(Text entry) {
    const QString& text = CurrentLanguage()[entry];
    return text.isEmpty() ? QString::fromUtf16(Entries[static_cast<int>(entry)].defaultText) : text;
}
