-- A project's commercial document is read and written only by the company's administrators and by
-- members allowed to see commercial figures: a project assignment's own commercial flag, or the
-- right to manage users or allocate projects, no longer opens it on its own. The review link and
-- the variation procedures keep their own checks.

create or replace function app_private.can_read_commercial_document(p_project_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select coalesce((
    select exists (select 1 from public.workspace_members m
                   where m.workspace_id = p.workspace_id and m.user_id = auth.uid()
                     and public.app_is_active_status(m.status)
                     and (public.app_is_admin_role(m.company_role, m.role) or m.can_view_commercial))
    from public.projects p where p.id = p_project_id), false)
$$;
revoke all on function app_private.can_read_commercial_document(uuid) from public, anon;
grant execute on function app_private.can_read_commercial_document(uuid) to authenticated, service_role;

create policy commercial_statements_commercial_members on public.commercial_statements as restrictive
  for all to authenticated
  using ((select app_private.can_read_commercial_document(project_id)))
  with check ((select app_private.can_read_commercial_document(project_id)));
