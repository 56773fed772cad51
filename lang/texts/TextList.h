// SPDX-License-Identifier: GPL-3.0-or-later
// The one list of the language table's entries, in its order: each entry's name in the code, its
// section and key in a language file, and its Spanish default. The includer defines
// TOLVANE_TEXT(name, section, key, spanish) to expand each entry; TOLVANE_MESSAGE(name, spanish) is
// an entry of the section MESSAGES whose key is its name. Both are undefined at the end, so the list
// can be expanded several times. A new entry goes at the end (the enum's count follows by itself);
// its English text goes into lang/eng.lan.
#ifndef TOLVANE_MESSAGE
#define TOLVANE_MESSAGE(name, spanish) TOLVANE_TEXT(name, "MESSAGES", #name, spanish)
#endif

TOLVANE_TEXT(frmTolvane_CAPTION, "frmTolvane", "CAPTION", u"Convertidor SMP <-> MP3")
TOLVANE_TEXT(gbSingleFile_CAPTION, "gbSingleFile", "CAPTION", u"Convertir un solo archivo")
TOLVANE_TEXT(btnConvertSingle_CAPTION, "btnConvertSingle", "CAPTION", u"Convertir")
TOLVANE_TEXT(lblSOrigen_CAPTION, "lblSOrigen", "CAPTION", u"Origen:")
TOLVANE_TEXT(gbConvertBatch_CAPTION, "gbConvertBatch", "CAPTION", u"Convertir todos los archivos de un directorio")
TOLVANE_TEXT(lblBOrigen_CAPTION, "lblBOrigen", "CAPTION", u"Origen:")
TOLVANE_TEXT(btnBatchConvert_CAPTION, "btnBatchConvert", "CAPTION", u"Convertir")
TOLVANE_TEXT(chkNormalizar_CAPTION, "chkNormalizar", "CAPTION", u"Normalizar")
TOLVANE_TEXT(mnuConfig_CAPTION, "mnuConfig", "CAPTION", u"Configuración")
TOLVANE_TEXT(mnuChangeKey_CAPTION, "mnuChangeKey", "CAPTION", u"Cambiar clave de encriptación")
TOLVANE_TEXT(frmKey_CAPTION, "frmKey", "CAPTION", u"Cambiar llave")
TOLVANE_TEXT(frmKey_btnOK, "frmKey_btnOK", "CAPTION", u"Aceptar")
TOLVANE_TEXT(frmKey_btnCancel, "frmKey_btnCancel", "CAPTION", u"Cancelar")
TOLVANE_TEXT(frmKey_gbRotate, "frmKey_gbRotate", "CAPTION", u"Rotar bits")
TOLVANE_TEXT(frmKey_gbXORkey, "frmKey_gbXORkey", "CAPTION", u"Clave XOR")
TOLVANE_TEXT(frmKey_lblTimes, "frmKey_lblTimes", "CAPTION", u"Veces")
TOLVANE_TEXT(frmKey_lblTime, "frmKey_lblTime", "CAPTION", u"Momento")
TOLVANE_TEXT(frmKey_rgRotate_disabled, "frmKey_rgRotate_disabled", "CAPTION", u"Deshabilitado")
TOLVANE_TEXT(frmKey_rgRotate_right, "frmKey_rgRotate_right", "CAPTION", u"Derecha")
TOLVANE_TEXT(frmKey_rgRotate_left, "frmKey_rgRotate_left", "CAPTION", u"Izquierda")
TOLVANE_TEXT(frmKey_cboTime_beforeXOR, "frmKey_cboTime_beforeXOR", "CAPTION", u"Antes de XOR")
TOLVANE_TEXT(frmKey_cboTime_afterXOR, "frmKey_cboTime_afterXOR", "CAPTION", u"Después de XOR")
TOLVANE_TEXT(frmKey_SaveToFile, "frmKey_SaveToFile", "CAPTION", u"Guardar llave como")
TOLVANE_TEXT(frmKey_LoadFromFile, "frmKey_LoadFromFile", "CAPTION", u"Cargar llave")
TOLVANE_TEXT(mnuChangelanguage_CAPTION, "mnuChangelanguage", "CAPTION", u"Cambiar idioma")
TOLVANE_MESSAGE(FILE_NOT_FOUND, u"No se encuentra el archivo: %s.")
TOLVANE_MESSAGE(SOURCE_DIR_NOT_FOUND, u"No existe el directorio origen.")
TOLVANE_MESSAGE(CONVERTION_TYPE_NOT_SELECTED, u"No se ha seleccionado el tipo de conversión.")
TOLVANE_MESSAGE(
    REPLACE_FILES_WARNING,
    u"Este proceso reemplazará los archivos %s que puedan existir en el mismo directorio en que se encuentran los "
    u"archivos origen.\r\n¿Aún así desea continuar?")
TOLVANE_MESSAGE(FILES_OF_TYPE_NOT_FOUND, u"No se encontraron archivos %s a convertir.")
TOLVANE_MESSAGE(CONVERTING_FILES, u"Convirtiendo archivos ...")
TOLVANE_MESSAGE(PLEASE_WAIT, u"Por favor espere ...")
TOLVANE_MESSAGE(CONVERTION_CANCELLED, u"Se cancelo el proceso, no todos los archivos fueron convertidos.")
TOLVANE_MESSAGE(CONVERSION_ENDED, u"La conversión ha terminado.")
TOLVANE_MESSAGE(SELECTED_FILE_DONT_EXISTS, u"El archivo seleccionado no existe.")
TOLVANE_MESSAGE(CONVERT, u"Convertir")
TOLVANE_MESSAGE(CONVERT_TO, u"Convertir a %s")
TOLVANE_MESSAGE(CONVERTING_FILE, u"Convirtiendo archivo ...")
TOLVANE_MESSAGE(
    OVERWRITE_PROMPT,
    u"El archivo destino ya existe, si continua se sobreescribirá su contenido.\r\n¿Aún así desea continuar?")
TOLVANE_MESSAGE(COULD_NOT_CREATE_STREAM, u"No fué posible crear el stream (%s)")
TOLVANE_MESSAGE(COULD_NOT_PLAY_FILE, u"No se le pudo dar play (%s)")
TOLVANE_TEXT(NORMALIZE_BEFORE, "CAPTION", "NORMALIZE_BEFORE", u"Normalizar mp3 antes de convertirlo")
TOLVANE_TEXT(NORMALIZE_AFTER, "CAPTION", "NORMALIZE_AFTER", u"Normalizar mp3 resultante.")
TOLVANE_TEXT(ENCRYPT, "CAPTION", "ENCRYPT", u"Encriptar (.mp3 -> .smp)")
TOLVANE_TEXT(DECRYPT, "CAPTION", "DECRYPT", u"Desencriptar (.smp -> .mp3)")
// Tooltips and accessible names of the controls that show only a picture.
TOLVANE_TEXT(HINT_PLAY, "HINT", "PLAY", u"Reproducir")
TOLVANE_TEXT(HINT_STOP, "HINT", "STOP", u"Detener")
TOLVANE_TEXT(HINT_BROWSE_FILE, "HINT", "BROWSE_FILE", u"Elegir el archivo")
TOLVANE_TEXT(HINT_BROWSE_DIRECTORY, "HINT", "BROWSE_DIRECTORY", u"Elegir el directorio")
TOLVANE_TEXT(HINT_SAVE_KEY, "HINT", "SAVE_KEY", u"Guardar la llave en un archivo")
TOLVANE_TEXT(HINT_LOAD_KEY, "HINT", "LOAD_KEY", u"Cargar la llave de un archivo")
// Warnings after a conversion whose MP3 side does not look like MP3.
TOLVANE_MESSAGE(NOT_MP3_RESULT, u"El archivo resultante no parece MP3; ¿fue encriptado con otra clave?")
TOLVANE_MESSAGE(NOT_MP3_SOURCE, u"El archivo origen no parece MP3; ¿ya está encriptado?")
TOLVANE_MESSAGE(NOT_MP3_RESULTS, u"Archivos resultantes que no parecen MP3: %s. ¿Fueron encriptados con otra clave?")
TOLVANE_MESSAGE(NOT_MP3_SOURCES, u"Archivos origen que no parecen MP3: %s. ¿Ya están encriptados?")
// A mount point where a view whose program ended is still mounted.
TOLVANE_MESSAGE(VIEW_LEFT_MOUNTED,
                u"Sigue montada ahí una vista cuyo programa terminó sin desmontarla; \"%s\" la quita.")
// The key in force: where a replaced key is kept, no conversion without a key, key file errors.
TOLVANE_MESSAGE(KEPT_KEYS, u"Al cambiar la llave, la anterior se conserva en %s")
TOLVANE_MESSAGE(
    KEY_NOT_LOADED,
    u"No se pudo cargar la llave %s:\r\n%s\r\nSin llave no se convierte ningún archivo ni se reproduce ningún .smp. "
    u"Elija una llave en Configuración > Cambiar clave de encriptación, o corrija el archivo.")
TOLVANE_MESSAGE(KEY_TOO_LONG, u"La llave de %s pasa de %s caracteres; no se guarda ni se usa cortada.")
TOLVANE_MESSAGE(KEY_FILE_LINE, u"%s, línea %s: %s")
// A language file that cannot be used.
TOLVANE_MESSAGE(LANGUAGE_FILE_UNUSABLE, u"No se pudo usar el archivo de idioma %s: %s")
TOLVANE_MESSAGE(LANGUAGE_FILE_NO_TEXTS, u"no contiene ningún texto del idioma")
// Messages of the command line and of the system's own errors as the command line shows them.
TOLVANE_MESSAGE(CLI_MISSING_COMMAND, u"falta el comando")
TOLVANE_MESSAGE(CLI_UNKNOWN_COMMAND, u"comando desconocido '%s'")
TOLVANE_MESSAGE(CLI_UNKNOWN_OPTION, u"opción desconocida '%s'")
TOLVANE_MESSAGE(CLI_UNKNOWN_LEADING_OPTION, u"opción desconocida '%s' antes del comando")
TOLVANE_MESSAGE(CLI_OPTION_TAKES_NO_VALUE, u"la opción '%s' no lleva valor")
TOLVANE_MESSAGE(CLI_OPTION_NEEDS_VALUE, u"la opción '%s' necesita un valor")
TOLVANE_MESSAGE(CLI_MISSING_OPERAND, u"falta un operando")
TOLVANE_MESSAGE(CLI_EXTRA_OPERAND, u"operando de más '%s'")
TOLVANE_MESSAGE(CLI_INVALID_TARGET, u"--to lleva smp o mp3, no '%s'")
TOLVANE_MESSAGE(CLI_INVALID_DEVICE, u"dispositivo no válido '%s'")
TOLVANE_MESSAGE(CLI_SKIPPED_NOT_REGULAR, u"No es un archivo regular; se omite.")
TOLVANE_MESSAGE(CLI_DESTINATIONS_EXIST, u"Estos archivos ya existen: %s. No se convirtió nada; --force los reemplaza.")
TOLVANE_MESSAGE(CLI_AND_MORE, u"%s y %s más")
TOLVANE_MESSAGE(CLI_LOOKS_LIKE_MP3, u"parece MP3")
TOLVANE_MESSAGE(CLI_DOES_NOT_LOOK_LIKE_MP3, u"no parece MP3")
TOLVANE_MESSAGE(CLI_CANNOT_TELL_MP3, u"no se puede saber si es MP3 (muy corto o dañado)")
TOLVANE_MESSAGE(CLI_NO_KEY_FITS, u"ninguna clave lo desencripta en MP3")
TOLVANE_MESSAGE(CLI_KEYS_FIT, u"lo desencripta en MP3: %s")
TOLVANE_MESSAGE(CLI_KEYS_CANNOT_TELL, u"no se puede saber si lo desencripta en MP3: %s")
TOLVANE_MESSAGE(CLI_NOT_WRITTEN_STRICT, u"No se escribió (--strict).")
TOLVANE_MESSAGE(CLI_NOT_MP3_COUNT, u"Archivos que no parecen MP3: %s.")
TOLVANE_MESSAGE(CLI_NOT_MP3_NOT_WRITTEN_COUNT, u"Archivos que no parecen MP3 y no se escribieron: %s.")
TOLVANE_MESSAGE(CLI_MOUNT_UNSCRAMBLED,
                u"\"%s\" se muestra desencriptado en \"%s\" hasta Ctrl-C o \"fusermount3 -u %s\".")
TOLVANE_MESSAGE(CLI_MOUNT_SCRAMBLED, u"\"%s\" se muestra encriptado en \"%s\" hasta Ctrl-C o \"fusermount3 -u %s\".")
TOLVANE_MESSAGE(CLI_NOT_LEVELLED, u"No se normalizó: %s")
TOLVANE_MESSAGE(CLI_WRONG_KEY, u"(¿clave equivocada?)")
TOLVANE_MESSAGE(CLI_STDOUT_FAILED, u"No se puede escribir en la salida estándar. %s")
TOLVANE_MESSAGE(CLI_REKEY_NOT_FITTING, u"la clave anterior no lo desencripta en MP3; se deja como está")
TOLVANE_MESSAGE(CLI_REKEY_SUMMARY,
                u"Reencriptados: %s. Ya hechos: %s. No encajan con la clave anterior: %s. Fallidos: %s.")
TOLVANE_MESSAGE(CLI_NO_KEPT_KEY, u"No hay ninguna llave conservada en %s; indique la clave anterior con --from.")
TOLVANE_MESSAGE(CANNOT_OPEN_FILE, u"Cannot open file \"%s\". %s")
TOLVANE_MESSAGE(CANNOT_CREATE_FILE, u"Cannot create file \"%s\". %s")
TOLVANE_MESSAGE(CANNOT_READ_FILE, u"Cannot read file \"%s\". %s")
TOLVANE_MESSAGE(CANNOT_WRITE_FILE, u"Cannot write file \"%s\". %s")
TOLVANE_MESSAGE(NOT_A_REGULAR_FILE, u"No es un archivo regular.")
TOLVANE_MESSAGE(UNABLE_TO_WRITE, u"Unable to write to %s. %s")
TOLVANE_MESSAGE(NOT_AN_INTEGER, u"'%s' is not a valid integer value.")
TOLVANE_MESSAGE(CANNOT_CREATE_FOLDER, u"No se puede crear la carpeta. %s")
TOLVANE_MESSAGE(CANNOT_WRITE_FOLDER, u"No se puede escribir en la carpeta. %s")
TOLVANE_MESSAGE(FILE_TOO_LARGE, u"El archivo ocupa más de %s MiB.")
TOLVANE_MESSAGE(SHARED_DESTINATION, u"\"%s\" y \"%s\" se convertirían ambos en \"%s\". No se convirtió nada.")
TOLVANE_MESSAGE(KEY_VALUE_MISSING, u"El archivo de clave no tiene el valor %s en su sección [%s].")
TOLVANE_MESSAGE(CANNOT_OPEN_FOLDER, u"No se puede abrir la carpeta. %s")
TOLVANE_MESSAGE(CANNOT_MOUNT, u"No se puede montar aquí. %s")
TOLVANE_MESSAGE(MOUNT_POINT_NOT_EMPTY, u"No se puede montar aquí: la carpeta no está vacía.")
TOLVANE_MESSAGE(MOUNT_POINT_INSIDE, u"No se puede montar aquí: está dentro de la carpeta que mostraría.")
TOLVANE_MESSAGE(FUSE_UNAVAILABLE, u"FUSE no está disponible en esta máquina. %s")
TOLVANE_MESSAGE(CANNOT_UNMOUNT,
                u"No se pudo desmontar. La vista quedó separada; los programas que aún la leen pierden sus archivos.")
TOLVANE_MESSAGE(GAIN_READ_ONLY, u"Es de solo lectura; no fue posible normalizarlo.")
TOLVANE_MESSAGE(GAIN_NO_PROGRAM_FOR_TYPE, u"No hay programa de normalización para este tipo de archivo.")
TOLVANE_MESSAGE(GAIN_PROGRAM_MISSING, u"No se encuentra el programa de normalización (%s).")
// The boxes that tell the window's user, as the two above tell it after a file's name.
TOLVANE_MESSAGE(GAIN_READ_ONLY_BOX, u"El archivo %s es de solo lectura.\r\nNo fué posible normalizarlo.")
TOLVANE_MESSAGE(GAIN_PROGRAM_MISSING_BOX, u"No se encuentra el programa de normalización (%s)")
TOLVANE_MESSAGE(GAIN_NOT_STARTED, u"No se pudo ejecutar el programa de normalización.")
TOLVANE_MESSAGE(GAIN_ENDED_ABNORMALLY, u"%s terminó de forma anormal.")
TOLVANE_MESSAGE(GAIN_EXIT_STATUS, u"%s terminó con el estado de salida %s.")
TOLVANE_MESSAGE(GAIN_ARGUMENT, u"No se puede pasar el archivo al programa de normalización. %s")
TOLVANE_MESSAGE(GAIN_DAMAGED, u"%s no dejó el mismo audio MP3; el archivo quedó como estaba.")
TOLVANE_MESSAGE(GAIN_HARD_LINKS, u"Tiene otros enlaces duros; no se normalizó para no separarlos.")
// The audio layer's error descriptions, for the command line.
TOLVANE_MESSAGE(AUDIO_ERROR_UNKNOWN, u"some other mystery problem")
TOLVANE_MESSAGE(AUDIO_ERROR_0, u"all is OK")
TOLVANE_MESSAGE(AUDIO_ERROR_1, u"memory error")
TOLVANE_MESSAGE(AUDIO_ERROR_2, u"can't open the file")
TOLVANE_MESSAGE(AUDIO_ERROR_3, u"can't find a free sound driver")
TOLVANE_MESSAGE(AUDIO_ERROR_4, u"the sample buffer was lost")
TOLVANE_MESSAGE(AUDIO_ERROR_5, u"invalid handle")
TOLVANE_MESSAGE(AUDIO_ERROR_6, u"unsupported sample format")
TOLVANE_MESSAGE(AUDIO_ERROR_7, u"invalid position")
TOLVANE_MESSAGE(AUDIO_ERROR_8, u"BASS_Init has not been successfully called")
TOLVANE_MESSAGE(AUDIO_ERROR_9, u"BASS_Start has not been successfully called")
TOLVANE_MESSAGE(AUDIO_ERROR_14, u"already initialized/paused/whatever")
TOLVANE_MESSAGE(AUDIO_ERROR_18, u"can't get a free channel")
TOLVANE_MESSAGE(AUDIO_ERROR_19, u"an illegal type was specified")
TOLVANE_MESSAGE(AUDIO_ERROR_20, u"an illegal parameter was specified")
TOLVANE_MESSAGE(AUDIO_ERROR_21, u"no 3D support")
TOLVANE_MESSAGE(AUDIO_ERROR_22, u"no EAX support")
TOLVANE_MESSAGE(AUDIO_ERROR_23, u"illegal device number")
TOLVANE_MESSAGE(AUDIO_ERROR_24, u"not playing")
TOLVANE_MESSAGE(AUDIO_ERROR_25, u"illegal sample rate")
TOLVANE_MESSAGE(AUDIO_ERROR_27, u"the stream is not a file stream")
TOLVANE_MESSAGE(AUDIO_ERROR_29, u"no hardware voices available")
TOLVANE_MESSAGE(AUDIO_ERROR_31, u"the MOD music has no sequence data")
TOLVANE_MESSAGE(AUDIO_ERROR_32, u"no internet connection could be opened")
TOLVANE_MESSAGE(AUDIO_ERROR_33, u"couldn't create the file")
TOLVANE_MESSAGE(AUDIO_ERROR_34, u"effects are not available")
TOLVANE_MESSAGE(AUDIO_ERROR_37, u"requested data is not available")
TOLVANE_MESSAGE(AUDIO_ERROR_38, u"the channel is/isn't a \"decoding channel\"")
TOLVANE_MESSAGE(AUDIO_ERROR_39, u"a sufficient DirectX version is not installed")
TOLVANE_MESSAGE(AUDIO_ERROR_40, u"connection timedout")
TOLVANE_MESSAGE(AUDIO_ERROR_41, u"unsupported file format")
TOLVANE_MESSAGE(AUDIO_ERROR_42, u"unavailable speaker")
TOLVANE_MESSAGE(AUDIO_ERROR_43, u"invalid BASS version (used by add-ons)")
TOLVANE_MESSAGE(AUDIO_ERROR_44, u"codec is not available/supported")
TOLVANE_MESSAGE(AUDIO_ERROR_45, u"the channel/file has ended")
TOLVANE_MESSAGE(AUDIO_ERROR_46, u"the device is busy")
// The progress of levelling the files of a conversion; a wrong number of gain programs at once.
TOLVANE_MESSAGE(LEVELLING_FILES, u"Nivelando volumen ...")
TOLVANE_MESSAGE(BAD_JOBS, u"--jobs necesita un número entero de 1 o más, no '%s'")
// The progress window's cancel button; the file dialogs' filters and the language chooser's title.
TOLVANE_MESSAGE(PROGRESS_CANCEL, u"Cancelar")
TOLVANE_MESSAGE(FILTER_SUPPORTED_FILES, u"Archivos soportados (.smp y .mp3)")
TOLVANE_MESSAGE(FILTER_MP3_FILES, u"Archivos .mp3")
TOLVANE_MESSAGE(FILTER_SMP_FILES, u"Archivos .smp")
TOLVANE_MESSAGE(FILTER_LANGUAGE_FILES, u"Archivos de idioma")
TOLVANE_MESSAGE(CHOOSE_LANGUAGE, u"Elegir el idioma")
// The questions before a batch: how many targets it replaces; the sources that levelling rewrites.
TOLVANE_MESSAGE(REPLACE_FILES_COUNT, u"Ya existen %s archivos %s que se reemplazarían.")
TOLVANE_MESSAGE(LEVELLING_REWRITES_SOURCES, u"Al normalizar se reescriben los archivos MP3 origen.")
// The command line's pointer to its help after wrong usage.
TOLVANE_MESSAGE(CLI_TRY_HELP, u"Pruebe '%s --help'.")
// The system's descriptions of the common error numbers.
TOLVANE_MESSAGE(SYSTEM_ENOENT, u"No existe el archivo o el directorio")
TOLVANE_MESSAGE(SYSTEM_EACCES, u"Permiso denegado")
TOLVANE_MESSAGE(SYSTEM_EPERM, u"Operación no permitida")
TOLVANE_MESSAGE(SYSTEM_ENOSPC, u"No queda espacio en el dispositivo")
TOLVANE_MESSAGE(SYSTEM_EROFS, u"Sistema de archivos de solo lectura")
TOLVANE_MESSAGE(SYSTEM_EEXIST, u"El archivo ya existe")
TOLVANE_MESSAGE(SYSTEM_EISDIR, u"Es un directorio")
TOLVANE_MESSAGE(SYSTEM_ENOTDIR, u"No es un directorio")
TOLVANE_MESSAGE(SYSTEM_EBUSY, u"Dispositivo o recurso ocupado")
TOLVANE_MESSAGE(SYSTEM_EIO, u"Error de entrada/salida")
TOLVANE_MESSAGE(SYSTEM_EMLINK, u"Demasiados enlaces")
TOLVANE_MESSAGE(SYSTEM_ENAMETOOLONG, u"Nombre de archivo demasiado largo")
// A file put in place whose folder could not be flushed; a folder of kept keys that is not private.
TOLVANE_MESSAGE(NOT_DURABLE, u"El archivo \"%s\" se escribió, pero podría no sobrevivir a un corte de energía. %s")
// A file that sync would remove and cannot.
TOLVANE_MESSAGE(CANNOT_DELETE_FILE, u"No se puede borrar el archivo \"%s\". %s")
TOLVANE_MESSAGE(
    KEYS_FOLDER_NOT_PRIVATE,
    u"La carpeta no es solo suya (es de otro usuario u otros pueden escribir en ella); no se guarda ninguna "
    u"llave ahí y la llave no se cambió.")
// Keys that the dialog refuses or asks about, a key that changes nothing, a kept key that fits.
TOLVANE_MESSAGE(KEY_ITEM_TOO_LARGE, u"'%s' pasa de 255: cada número de la llave va de 0 a 255.")
TOLVANE_MESSAGE(KEY_CHANGES_NOTHING_PROMPT,
                u"Esta llave no cambia nada: los archivos .smp serían iguales a sus MP3.\r\n¿Guardarla de todos modos?")
TOLVANE_MESSAGE(KEY_CHANGES_NOTHING, u"La llave en uso no cambia nada: los archivos .smp quedan iguales a sus MP3.")
TOLVANE_MESSAGE(KEY_FITS, u"La llave %s sí lo desencripta en MP3.")
TOLVANE_MESSAGE(CLI_USE_KEY, u"Para usarla: %s")
// A folder given where one file is converted; no sound output at all.
TOLVANE_MESSAGE(CLI_IS_A_FOLDER, u"es una carpeta; batch convierte los archivos de una carpeta.")
TOLVANE_MESSAGE(NO_AUDIO_OUTPUT,
                u"No hay salida de sonido: no se encontró un servidor de sonido ni un dispositivo de audio.")

// The window's command that re-scrambles a folder with the key in force: its menu item, its
// questions and its closing summary.
TOLVANE_TEXT(mnuRekeyFolder_CAPTION, "mnuRekeyFolder", "CAPTION", u"Reencriptar una carpeta con la llave en uso")
TOLVANE_MESSAGE(REKEY_CHOOSE_FOLDER, u"Elija la carpeta cuyos archivos .smp se reencriptan con la llave en uso")
TOLVANE_MESSAGE(REKEY_CHOOSE_OLD_KEY,
                u"Los archivos .smp de \"%s\" y de sus subcarpetas están encriptados con la llave conservada:")
TOLVANE_MESSAGE(REKEY_NO_KEPT_KEY,
                u"No hay ninguna llave conservada en %s: la llave nunca se cambió, así que ningún archivo tiene una "
                u"llave anterior.")
TOLVANE_MESSAGE(REKEY_ENDED, u"La reencriptación ha terminado.")
TOLVANE_MESSAGE(REKEY_CANCELLED,
                u"Se canceló la reencriptación: los archivos que no se alcanzaron conservan la llave anterior.")
TOLVANE_MESSAGE(REKEY_MORE_FILES, u"... y %s más.")

// Keeping a converted copy of a tree up to date.
TOLVANE_MESSAGE(SYNC_KEY_CHANGED,
                u"La llave cambió desde la última sincronización de \"%s\" y %s archivos .smp de la sincronización "
                u"están encriptados con otra llave. No se convirtió nada: reencríptelos con 'tolvane-cli rekey' o "
                u"conviértalo todo de nuevo con --force.")
TOLVANE_MESSAGE(SYNC_PROGRESS, u"Archivos %s/%s, %s/%s, quedan %s")
TOLVANE_MESSAGE(CLI_SYNC_WOULD_MAKE, u"se convertiría en \"%s\"")
TOLVANE_MESSAGE(CLI_SYNC_WOULD_DELETE, u"se borraría: su origen ya no existe")
TOLVANE_MESSAGE(CLI_SYNC_SUMMARY, u"Convertidos: %s. Al día: %s. Borrados: %s. Fallidos: %s.")
TOLVANE_MESSAGE(CLI_SYNC_PLAN_SUMMARY, u"Por convertir: %s. Al día: %s. Por borrar: %s.")

#undef TOLVANE_MESSAGE
#undef TOLVANE_TEXT
