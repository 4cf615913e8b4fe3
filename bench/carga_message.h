#pragma once
// The load-integration message of the SOAP benches: a CargaIntegracao with every scalar member set
// and `n` NotaFiscal items in NotasFiscais, every scalar member of each set (texts "valor-" and the
// member's first 8 letters, decimal 1234.56, date-time 2026-12-15T10:00:00, integer 123456, 64-bit
// 1234567890123, boolean true, double 3.25). Enumerations, other objects and other arrays stay
// unset. The peer bench of ../shared/bench-peers fills its message with the same values.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "contracts/WSCargas.h"
#include "soap/types.h"

namespace kevra::bench {

inline const std::string kCargaNamespace =
    std::string(soap::ns::kDataContractRoot) + "Dominio.ObjetosDeValor.WebService.Carga";

// The member of `c` (or of its bases) named `name`, with the class that declares it.
inline const soap::MemberInfo* findMember(const soap::ClassInfo* c, std::string_view name) {
  for (; c; c = c->base)
    for (std::uint16_t i = 0; i < c->memberCount; ++i)
      if (name == c->members[i].name) return &c->members[i];
  return nullptr;
}

// Sets every scalar member of `obj` (of class `c` and its bases) through the class's member table.
inline void fillScalars(soap::Remotable& obj, const soap::ClassInfo* c) {
  char* base = reinterpret_cast<char*>(&obj);
  for (; c; c = c->base)
    for (std::uint16_t i = 0; i < c->memberCount; ++i) {
      const soap::MemberInfo& m = c->members[i];
      void* f = base + m.offset;
      switch (m.kind) {
        case soap::ValueKind::String:
          *static_cast<std::string*>(f) = "valor-" + std::string(std::string_view(m.name).substr(0, 8));
          break;
        case soap::ValueKind::Integer: *static_cast<std::int32_t*>(f) = 123456; break;
        case soap::ValueKind::Int64: *static_cast<std::int64_t*>(f) = 1234567890123LL; break;
        case soap::ValueKind::Boolean: *static_cast<bool*>(f) = true; break;
        case soap::ValueKind::Double: *static_cast<double*>(f) = 3.25; break;
        case soap::ValueKind::Decimal:
          *static_cast<std::optional<soap::Decimal>*>(f) = soap::Decimal("1234.56");
          break;
        case soap::ValueKind::DateTime:
          *static_cast<std::optional<soap::DateTime>*>(f) =
              soap::DateTime("2026-12-15T10:00:00");
          break;
        default: continue;  // enumerations, objects and arrays stay unset
      }
      if (m.specOffset >= 0) *reinterpret_cast<bool*>(base + m.specOffset) = true;
    }
}

// The type class of an element class (the members are declared there).
inline const soap::ClassInfo* typeClass(const soap::Remotable& obj) {
  const soap::ClassInfo* c = &obj.soapClass();
  return c->isElementClass && c->base ? c->base : c;
}

inline const soap::MemberInfo& notasFiscais() {
  static const soap::MemberInfo* m = findMember(&contracts::WSCargas::CargaIntegracao::soapInfo, "NotasFiscais");
  return *m;
}

inline std::unique_ptr<contracts::WSCargas::CargaIntegracao> cargaMessage(int n) {
  auto carga = std::make_unique<contracts::WSCargas::CargaIntegracao>();
  fillScalars(*carga, typeClass(*carga));
  const soap::MemberInfo& notas = notasFiscais();
  char* base = reinterpret_cast<char*>(carga.get());
  const auto& array = *static_cast<const soap::ArrayInfo*>(notas.type);
  for (int i = 0; i < n; ++i) {
    auto* item = static_cast<soap::Remotable*>(array.ops->append(base + notas.offset));
    fillScalars(*item, typeClass(*item));
  }
  if (notas.specOffset >= 0) *reinterpret_cast<bool*>(base + notas.specOffset) = true;
  return carga;
}

// The number of NotaFiscal items of a message.
inline std::size_t notaCount(const contracts::WSCargas::CargaIntegracao& carga) {
  const soap::MemberInfo& notas = notasFiscais();
  const auto& array = *static_cast<const soap::ArrayInfo*>(notas.type);
  return array.ops->size(reinterpret_cast<const char*>(&carga) + notas.offset);
}

}  // namespace kevra::bench
