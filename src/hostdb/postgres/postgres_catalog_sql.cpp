// The SQL of the host's catalog on PostgreSQL. The catalog's functions run as its owner and
// check the connecting role's own rights on the table before they change its entries.
#include "hostdb/postgres/postgres_catalog_sql.h"

namespace vxfrpcs::hostdb {

// The catalog is read by every role and changed only through its functions, which run as the
// catalog's owner and let a role change the entries of a table only as far as the server lets
// that role change the table itself (session_user: the role that connected).
const char* const kCatalogSql = R"sql(
CREATE SCHEMA hostdb_catalog;
CREATE TABLE hostdb_catalog.files(table_oid oid PRIMARY KEY, type integer NOT NULL,
                                  text text NOT NULL DEFAULT '');
CREATE TABLE hostdb_catalog.fields(table_oid oid NOT NULL, position integer NOT NULL, name text NOT NULL,
                                   kind integer NOT NULL, length integer NOT NULL, decimals integer NOT NULL,
                                   PRIMARY KEY(table_oid, position));
CREATE TABLE hostdb_catalog.members(id serial PRIMARY KEY, table_oid oid NOT NULL, name text NOT NULL,
                                    text text NOT NULL DEFAULT '', UNIQUE(table_oid, name));
REVOKE ALL ON SCHEMA hostdb_catalog FROM PUBLIC;
GRANT USAGE ON SCHEMA hostdb_catalog TO PUBLIC;
GRANT SELECT ON hostdb_catalog.files, hostdb_catalog.fields, hostdb_catalog.members TO PUBLIC;

-- The owner of a table (or of its schema) may make it a host file and end that again.
CREATE FUNCTION hostdb_catalog.owns(t oid) RETURNS boolean LANGUAGE sql STABLE
SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
  SELECT EXISTS (SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.oid = t AND
                 (pg_has_role(session_user, c.relowner, 'USAGE') OR pg_has_role(session_user, n.nspowner, 'USAGE')))
$f$;
-- Who may replace a table's records (INSERT and DELETE) may add and remove its members.
CREATE FUNCTION hostdb_catalog.writes(t oid) RETURNS boolean LANGUAGE sql STABLE
SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
  SELECT EXISTS (SELECT 1 FROM pg_class c WHERE c.oid = t) AND has_table_privilege(session_user, t, 'INSERT')
         AND has_table_privilege(session_user, t, 'DELETE')
$f$;

CREATE FUNCTION hostdb_catalog.register_file(t oid, file_type integer, file_text text, names text[], kinds integer[],
                                             lengths integer[], scales integer[]) RETURNS void LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
BEGIN
  IF NOT hostdb_catalog.owns(t) THEN
    RAISE EXCEPTION 'only the owner of table % may make it a host file', t::regclass USING ERRCODE = '42501';
  END IF;
  -- What a dropped table of the same oid left behind.
  DELETE FROM hostdb_catalog.fields WHERE table_oid = t;
  DELETE FROM hostdb_catalog.members WHERE table_oid = t;
  DELETE FROM hostdb_catalog.files WHERE table_oid = t;
  INSERT INTO hostdb_catalog.files(table_oid, type, text) VALUES (t, file_type, file_text);
  INSERT INTO hostdb_catalog.fields(table_oid, position, name, kind, length, decimals)
    SELECT t, i, names[i], kinds[i], lengths[i], scales[i] FROM generate_subscripts(names, 1) AS i;
END
$f$;

CREATE FUNCTION hostdb_catalog.unregister_file(t oid) RETURNS void LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
BEGIN
  IF NOT hostdb_catalog.owns(t) THEN
    RAISE EXCEPTION 'only the owner of table % may drop it', t::regclass USING ERRCODE = '42501';
  END IF;
  DELETE FROM hostdb_catalog.fields WHERE table_oid = t;
  DELETE FROM hostdb_catalog.members WHERE table_oid = t;
  DELETE FROM hostdb_catalog.files WHERE table_oid = t;
END
$f$;

CREATE FUNCTION hostdb_catalog.add_member(t oid, member_name text, member_text text) RETURNS integer LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
DECLARE made integer;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM hostdb_catalog.files WHERE table_oid = t) OR NOT hostdb_catalog.writes(t) THEN
    RAISE EXCEPTION 'not authorized to add a member to table %', t::regclass USING ERRCODE = '42501';
  END IF;
  INSERT INTO hostdb_catalog.members(table_oid, name, text) VALUES (t, member_name, member_text) RETURNING id INTO made;
  RETURN made;
END
$f$;

CREATE FUNCTION hostdb_catalog.drop_member(member integer) RETURNS void LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
DECLARE t oid;
BEGIN
  SELECT table_oid INTO t FROM hostdb_catalog.members WHERE id = member;
  IF t IS NULL OR NOT hostdb_catalog.writes(t) THEN
    RAISE EXCEPTION 'not authorized to drop member %', member USING ERRCODE = '42501';
  END IF;
  DELETE FROM hostdb_catalog.members WHERE id = member;
END
$f$;
)sql";

// A host file's own CCSID, part of every new catalog; a catalog made before files had one gains
// it when its owner connects (until then its files take the host system's CCSID).
const char* const kFileCcsidsSql = R"sql(
CREATE TABLE IF NOT EXISTS hostdb_catalog.file_ccsids(table_oid oid PRIMARY KEY, ccsid integer NOT NULL);
GRANT SELECT ON hostdb_catalog.file_ccsids TO PUBLIC;
-- 0: none of its own.
CREATE OR REPLACE FUNCTION hostdb_catalog.set_file_ccsid(t oid, file_ccsid integer) RETURNS void LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
BEGIN
  IF NOT hostdb_catalog.owns(t) THEN
    RAISE EXCEPTION 'only the owner of table % may give it a CCSID', t::regclass USING ERRCODE = '42501';
  END IF;
  DELETE FROM hostdb_catalog.file_ccsids WHERE table_oid = t;
  IF file_ccsid <> 0 THEN
    INSERT INTO hostdb_catalog.file_ccsids(table_oid, ccsid) VALUES (t, file_ccsid);
  END IF;
END
$f$;
)sql";

// A field's positive sign and description text (a file described from a copybook), part of
// every new catalog; an older catalog gains them as it gained file CCSIDs.
const char* const kFieldDetailsSql = R"sql(
CREATE TABLE IF NOT EXISTS hostdb_catalog.field_details(table_oid oid NOT NULL, position integer NOT NULL,
                                                        positive_sign integer NOT NULL, text text NOT NULL,
                                                        PRIMARY KEY(table_oid, position));
GRANT SELECT ON hostdb_catalog.field_details TO PUBLIC;
-- Empty arrays: the defaults for every field.
CREATE OR REPLACE FUNCTION hostdb_catalog.set_field_details(t oid, signs integer[], texts text[]) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
BEGIN
  IF NOT hostdb_catalog.owns(t) THEN
    RAISE EXCEPTION 'only the owner of table % may describe its fields', t::regclass USING ERRCODE = '42501';
  END IF;
  DELETE FROM hostdb_catalog.field_details WHERE table_oid = t;
  INSERT INTO hostdb_catalog.field_details(table_oid, position, positive_sign, text)
    SELECT t, i, signs[i], texts[i] FROM generate_subscripts(signs, 1) AS i;
END
$f$;
)sql";

std::string TextArray(const std::vector<std::string>& texts) {
    std::string array = "{";
    for (size_t i = 0; i < texts.size(); ++i) {
        array += i ? ",\"" : "\"";
        for (char c : texts[i]) {
            if (c == '"' || c == '\\') array += '\\';
            array += c;
        }
        array += '"';
    }
    return array + "}";
}

}  // namespace vxfrpcs::hostdb
