-- A call that writes, for the ways a write may be asked to end.
create function public.lb_add_project(p_name text) returns bigint
language sql as $$
  insert into public.lb_projects (name, is_public) values (p_name, true) returning id
$$;
revoke all on function public.lb_add_project(text) from public, anon, authenticated;
grant execute on function public.lb_add_project(text) to service_role;
