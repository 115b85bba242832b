/* vxfrpcs — the settings the library and vxfr read from the host application's state service,
 * by number. A host application answers them (or sets them in the library's own state service:
 * VxfrDefaultSetNumber, VxfrDefaultSetString); vxfr's names for them are these, in lower case
 * with dashes. A setting is never renumbered. */
#ifndef VXFRPCS_SETTINGS_H
#define VXFRPCS_SETTINGS_H

#include <stdint.h>

#ifdef __cplusplus
enum VxfrSetting : uint16_t {
#else
enum VxfrSetting {
#endif
    VXFR_SETTING_LINK_MODE = 39,            /* router (1), sample (3) or nsrouter (4) */
    VXFR_SETTING_SYSTEM = 40,               /* host system named in the SYSTEM clause */
    VXFR_SETTING_SEND_USES_FDF = 117,       /* a send reads a PC file description file */
    VXFR_SETTING_RECEIVE_WRITES_FDF = 118,  /* a receive writes a PC file description file */
    VXFR_SETTING_SEND_TYPE = 119,           /* PC file type of a send */
    VXFR_SETTING_RECEIVE_TYPE = 120,        /* PC file type of a receive */
    VXFR_SETTING_HOST_FILE_TYPE = 121,      /* host file of a send: data or source */
    VXFR_SETTING_AUTHORITY = 122,           /* public authority of a created host file */
    VXFR_SETTING_RECORD_LENGTH = 123,       /* record length of a created source file */
    VXFR_SETTING_TIME_FORMAT = 124,         /* time format */
    VXFR_SETTING_DATE_FORMAT = 125,         /* date format */
    VXFR_SETTING_TIME_SEPARATOR = 126,      /* time separator */
    VXFR_SETTING_DATE_SEPARATOR = 127,      /* date separator */
    VXFR_SETTING_IGNORE_DECIMAL_ERRORS = 128, /* ignore decimal data errors on the host */
    VXFR_SETTING_DECIMAL_SEPARATOR = 130,   /* decimal separator of PC numbers */
    VXFR_SETTING_RECEIVE_OUTPUT = 131,      /* where a receive goes */
    VXFR_SETTING_FILE_TEXT = 132,           /* description text of a created host file */
    VXFR_SETTING_MEMBER_TEXT = 133,         /* description text of a created member */
    VXFR_SETTING_SELECT = 134,              /* columns of a receive (empty: all) */
    VXFR_SETTING_WHERE = 135,               /* where condition of a receive */
    VXFR_SETTING_GROUP_BY = 136,            /* group by list of a receive */
    VXFR_SETTING_ORDER_BY = 137,            /* order by list of a receive */
    VXFR_SETTING_LEADING_WHERE = 138,       /* leading selection, joined with the where */
    VXFR_SETTING_HAVING = 139,              /* having condition of a receive */
    VXFR_SETTING_SEND_FDF = 140,            /* PC file description file of a send */
    VXFR_SETTING_RECEIVE_FDF = 141,         /* PC file description file a receive writes */
    VXFR_SETTING_PC_FILE = 147,             /* PC file of the transfer */
    VXFR_SETTING_HOST_FILE = 148,           /* host file of the transfer */
    VXFR_SETTING_SORT_SEQUENCE = 149,       /* sort sequence of the host job */
    VXFR_SETTING_CREATE = 150,              /* what a send creates on the host */
    VXFR_SETTING_REFFILE = 151,             /* reference file of a created data file */
    VXFR_SETTING_FILE_OPTION = 176,         /* option of the PC data and description files */
    VXFR_SETTING_COUNT_ROWS = 196,          /* "count": count the rows before a receive */
    VXFR_SETTING_TRANSLATION = 197,         /* PC code page: ansi (0) or ascii (1) */
    /* 1: a send that asked to create the file or member asks too before it replaces the records
     * of one that exists; other values keep the question for sends that create nothing. */
    VXFR_SETTING_ASK_BEFORE_REPLACE = 198,
    VXFR_SETTING_HEADER = 201,              /* a header row of field names */
    VXFR_SETTING_SKIP_LINES = 202,          /* lines a send passes over unread */
    VXFR_SETTING_APPEND = 203,              /* a send adds its records after the member's own */
    VXFR_SETTING_FIELD_DELIMITER = 204,     /* field separator of delimited text */
    VXFR_SETTING_STRING_DELIMITER = 205,    /* quote of character fields */
    VXFR_SETTING_QUOTE = 206,               /* which character fields are quoted */
    VXFR_SETTING_TRIM = 207,                /* blanks removed from received fields */
    VXFR_SETTING_NUMBERS = 208,             /* number form of received text */
    VXFR_SETTING_EOL = 209,                 /* line end of received text */
    VXFR_SETTING_EOF_MARK = 210,            /* end of received text */
    VXFR_SETTING_SEND_FIELDS = 211,         /* fields of a send without --fdf */
    VXFR_SETTING_ERROR_LIMIT = 212,         /* refused lines a send passes over */
    VXFR_SETTING_PC_ENCODING = 213,         /* PC encoding */
    VXFR_SETTING_BYTE_ORDER_MARK = 214,     /* a UTF-8 receive writes a byte-order mark */
    VXFR_SETTING_SUBSTITUTE = 215,          /* substitute untranslatable characters */
    VXFR_SETTING_TYPED_FDF = 216,           /* typed field codes in description files */
    VXFR_SETTING_QUOTED_LINE_ENDS = 226,    /* CR, LF and 0x1A quoted, not refused */
    VXFR_SETTING_STRICT_FIELDS = 229,       /* a short delimited line is refused */
    VXFR_SETTING_RECORD_FORMAT = 232,       /* framing of host-record files */
    VXFR_SETTING_RDW_ORDER = 233,           /* byte order of RDW and BDW lengths */
    VXFR_SETTING_BLANK_NUMBERS = 234,       /* blank zoned or packed: refuse or zero */
    VXFR_SETTING_GRAPHIC_FORM = 270,        /* graphic fields in text files */
};

#endif
