-- Whether the signed-in member may write a project's delay and extension-of-time document: the very
-- rule of the document's insert and update policies, so that the page can offer changes only to
-- those whose changes will reach the shared copy.
create or replace function public.can_write_delay_document(p_project_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select app_private.can_write_project_document(p_project_id, 'manage_delays')
$$;
revoke all on function public.can_write_delay_document(uuid) from public, anon;
grant execute on function public.can_write_delay_document(uuid) to authenticated, service_role;
