// SPDX-License-Identifier: GPL-3.0-or-later
#include "Language.h"

namespace {

struct Entry {
    LanguageKey key;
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
    {{"MESSAGES", "CLI_NO_KEY_FITS"}, u"ninguna clave lo desencripta en MP3"},
    {{"MESSAGES", "CLI_KEYS_FIT"}, u"lo desencripta en MP3: %s"},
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
    {{"MESSAGES", "CANNOT_OPEN_FILE"}, u"No se puede abrir el archivo. %s"},
    {{"MESSAGES", "CANNOT_CREATE_FILE"}, u"No se puede crear el archivo. %s"},
    {{"MESSAGES", "CANNOT_READ_FILE"}, u"No se puede leer el archivo. %s"},
    {{"MESSAGES", "CANNOT_WRITE_FILE"}, u"No se puede escribir el archivo. %s"},
    {{"MESSAGES", "NOT_A_REGULAR_FILE"}, u"No es un archivo regular."},
    {{"MESSAGES", "UNABLE_TO_WRITE"}, u"No se puede escribir en el archivo. %s"},
    {{"MESSAGES", "NOT_AN_INTEGER"}, u"'%s' no es un número entero válido."},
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
    {{"MESSAGES", "AUDIO_ERROR_UNKNOWN"}, u"algún otro problema desconocido"},
    {{"MESSAGES", "AUDIO_ERROR_0"}, u"todo está bien"},
    {{"MESSAGES", "AUDIO_ERROR_1"}, u"error de memoria"},
    {{"MESSAGES", "AUDIO_ERROR_2"}, u"no se puede abrir el archivo"},
    {{"MESSAGES", "AUDIO_ERROR_3"}, u"no se encuentra un controlador de sonido libre"},
    {{"MESSAGES", "AUDIO_ERROR_4"}, u"se perdió el búfer de la muestra"},
    {{"MESSAGES", "AUDIO_ERROR_5"}, u"identificador no válido"},
    {{"MESSAGES", "AUDIO_ERROR_6"}, u"formato de muestra no admitido"},
    {{"MESSAGES", "AUDIO_ERROR_7"}, u"posición no válida"},
    {{"MESSAGES", "AUDIO_ERROR_8"}, u"BASS_Init no se llamó con éxito"},
    {{"MESSAGES", "AUDIO_ERROR_9"}, u"BASS_Start no se llamó con éxito"},
    {{"MESSAGES", "AUDIO_ERROR_14"}, u"ya inicializado, en pausa o similar"},
    {{"MESSAGES", "AUDIO_ERROR_18"}, u"no hay un canal libre"},
    {{"MESSAGES", "AUDIO_ERROR_19"}, u"se indicó un tipo no válido"},
    {{"MESSAGES", "AUDIO_ERROR_20"}, u"se indicó un parámetro no válido"},
    {{"MESSAGES", "AUDIO_ERROR_21"}, u"sin soporte 3D"},
    {{"MESSAGES", "AUDIO_ERROR_22"}, u"sin soporte EAX"},
    {{"MESSAGES", "AUDIO_ERROR_23"}, u"número de dispositivo no válido"},
    {{"MESSAGES", "AUDIO_ERROR_24"}, u"no se está reproduciendo"},
    {{"MESSAGES", "AUDIO_ERROR_25"}, u"frecuencia de muestreo no válida"},
    {{"MESSAGES", "AUDIO_ERROR_27"}, u"el stream no es un stream de archivo"},
    {{"MESSAGES", "AUDIO_ERROR_29"}, u"no hay voces de hardware disponibles"},
    {{"MESSAGES", "AUDIO_ERROR_31"}, u"la música MOD no tiene datos de secuencia"},
    {{"MESSAGES", "AUDIO_ERROR_32"}, u"no se pudo abrir una conexión a internet"},
    {{"MESSAGES", "AUDIO_ERROR_33"}, u"no se pudo crear el archivo"},
    {{"MESSAGES", "AUDIO_ERROR_34"}, u"los efectos no están disponibles"},
    {{"MESSAGES", "AUDIO_ERROR_37"}, u"los datos pedidos no están disponibles"},
    {{"MESSAGES", "AUDIO_ERROR_38"}, u"el canal es o no es un \"canal de decodificación\""},
    {{"MESSAGES", "AUDIO_ERROR_39"}, u"no está instalada una versión suficiente de DirectX"},
    {{"MESSAGES", "AUDIO_ERROR_40"}, u"se agotó el tiempo de la conexión"},
    {{"MESSAGES", "AUDIO_ERROR_41"}, u"formato de archivo no admitido"},
    {{"MESSAGES", "AUDIO_ERROR_42"}, u"altavoz no disponible"},
    {{"MESSAGES", "AUDIO_ERROR_43"}, u"versión de BASS no válida (la usan los complementos)"},
    {{"MESSAGES", "AUDIO_ERROR_44"}, u"el códec no está disponible o no se admite"},
    {{"MESSAGES", "AUDIO_ERROR_45"}, u"el canal o el archivo ha terminado"},
    {{"MESSAGES", "AUDIO_ERROR_46"}, u"el dispositivo está ocupado"},
    {{"MESSAGES", "LEVELLING_FILES"}, u"Nivelando volumen ..."},
    {{"MESSAGES", "BAD_JOBS"}, u"--jobs necesita un número entero de 1 o más, no '%s'"},
};

} // namespace

LanguageKey KeyOf(Text entry) {
    return Entries[static_cast<int>(entry)].key;
}

std::optional<Text> MessageEntry(const char* key) {
    for (int i = 0; i < LanguageEntryCount; ++i)
        if (qstrcmp(Entries[i].key.Section, "MESSAGES") == 0 && qstrcmp(Entries[i].key.Key, key) == 0)
            return static_cast<Text>(i);
    return std::nullopt;
}

QString MessageOf(const QString& text, const ErrorEntry& entry) {
    const std::optional<Text> found = entry.key ? MessageEntry(entry.key) : std::nullopt;
    if (!found)
        return text;
    const QString message = FormatText(MessageText(*found), entry.arguments);
    return entry.file.isEmpty() ? message : entry.file + QStringLiteral(": ") + message;
}

QString MessageOf(const AppError& error) {
    return MessageOf(error.text(), error.entry());
}

TLanguage& CurrentLanguage() {
    static TLanguage language;
    return language;
}

void GetDefaultLanguage(TLanguage& language) {
    for (int i = 0; i < LanguageEntryCount; ++i)
        language.Texts[i] = QString::fromUtf16(Entries[i].defaultText);
}

QString MessageText(Text entry) {
    const QString& text = CurrentLanguage()[entry];
    return text.isEmpty() ? QString::fromUtf16(Entries[static_cast<int>(entry)].defaultText) : text;
}
