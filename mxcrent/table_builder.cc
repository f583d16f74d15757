#include "table_builder.h"

#include "library_dir.h"

const std::array<const char*, 37> entity_files = {
    "mathml/mmlalias.ent",    "iso8879/isoamsr.ent",    "iso9573-13/isoamsr.ent",
    "iso8879/isogrk1.ent",    "iso8879/isogrk2.ent",    "iso8879/isogrk4.ent",
    "iso9573-13/isogrk4.ent", "iso8879/isogrk3.ent",    "iso9573-13/isogrk3.ent",
    "iso8879/isodia.ent",     "html/lat1.ent",          "html/special.ent",
    "html/symbol.ent",        "mathml/mmlextra.ent",    "iso8879/isoamsa.ent",
    "iso9573-13/isoamsa.ent", "iso8879/isoamsb.ent",    "iso9573-13/isoamsb.ent",
    "iso8879/isoamsc.ent",    "iso9573-13/isoamsc.ent", "iso8879/isoamsn.ent",
    "iso9573-13/isoamsn.ent", "iso8879/isoamso.ent",    "iso9573-13/isoamso.ent",
    "iso8879/isobox.ent",     "iso8879/isocyr1.ent",    "iso8879/isocyr2.ent",
    "iso8879/isolat1.ent",    "iso8879/isolat2.ent",    "iso9573-13/isomfrk.ent",
    "iso9573-13/isomopf.ent", "iso9573-13/isomscr.ent", "iso8879/isonum.ent",
    "iso8879/isopub.ent",     "iso8879/isotech.ent",    "iso9573-13/isotech.ent",
    "mxlatex.ent",
};

void read_entity_files(name_map& names) {
  for (const char* file : entity_files) {
    prefixed_ifstream in(file);
    read_entity_file(in, names);
  }
}

code_point_map join_by_code_point(const name_map& names) {
  code_point_map table;
  for (const auto& [name, record] : names) {
    if (record.unicode == 0) continue;
    entity& joined = table[record.unicode];
    joined.set_unicode(record.unicode);
    joined.set_name(name);
    joined.set_latex_macro(record.latex_macro);
  }
  return table;
}
