// The dispatch operations of the object's table: the members described by name, id, kinds
// and parameter types, looked up by name without regard to letter case, and invoked with
// variant arguments through the member slots of the same table.
#pragma once

#include "skarnel/skarnel.h"

namespace skarnel::runtime {

skarnel_result DispatchMemberCount(skarnel_self self, std::int32_t* count);
skarnel_result DispatchMemberInfo(skarnel_self self, std::int32_t index,
                                  const skarnel_member_info** info);
skarnel_result DispatchFindMember(skarnel_self self, const char* name, std::int32_t* member_id);
skarnel_result DispatchInvoke(skarnel_self self, std::int32_t member_id, std::int32_t kind,
                              skarnel_variant* args, std::int32_t arg_count,
                              skarnel_variant* result, skarnel_error_info* error);

}  // namespace skarnel::runtime
